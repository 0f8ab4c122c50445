/*
 * Keeps the decoded bitmap sets ordered by start time and finds the one on screen at a given time.
 * Add converts palette pictures to pixels of their own, so nothing stored here points into the
 * decoder's memory, and then lets go of sets long past. At picks the last set that has started, so
 * a newer set cuts off an older one without its stop being rewritten.
 */
#include "platform/media/subtitles/detail/bitmap_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// A set that ended this long before the newest one began is no longer shown after a seek
// (which flushes) nor during playback.
constexpr REFERENCE_TIME kKeptTime = 30 * UNITS;

// The palette's straight 0xAARRGGBB colours, premultiplied.
uint32_t Premultiplied(uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    // 0x80FF0000 has alpha 128, so red becomes 255 * 128 / 255 = 128 and the result is 0x80800000.
    const auto scaled = [&](int shift) { return ((colour >> shift) & 0xFF) * alpha / 255; };
    return (alpha << 24) | (scaled(16) << 16) | (scaled(8) << 8) | scaled(0);
}

SubtitleImage PictureOf(const AVSubtitleRect& rect) {
    SubtitleImage image;
    image.x = rect.x;
    image.y = rect.y;
    image.width = rect.w;
    image.height = rect.h;
    image.pixels.resize(static_cast<size_t>(rect.w) * rect.h);
    uint32_t palette[256] = {};
    // Entries beyond nb_colors stay zero, so a pixel with such an index comes out transparent.
    std::memcpy(palette, rect.data[1], sizeof(uint32_t) * static_cast<size_t>(std::clamp(rect.nb_colors, 0, 256)));
    for (uint32_t& colour : palette) colour = Premultiplied(colour);
    for (int y = 0; y < rect.h; ++y) {
        const uint8_t* row = rect.data[0] + static_cast<ptrdiff_t>(y) * rect.linesize[0];
        for (int x = 0; x < rect.w; ++x) image.pixels[static_cast<size_t>(y) * rect.w + x] = palette[row[x]];
    }
    return image;
}

}  // namespace

void BitmapLines::Add(const DecodedSubtitle& decoded, int canvasWidth, int canvasHeight) {
    Set set;
    set.start = decoded.start;
    set.stop = decoded.stop;
    set.width = decoded.canvasWidth > 0 ? decoded.canvasWidth : canvasWidth;
    set.height = decoded.canvasHeight > 0 ? decoded.canvasHeight : canvasHeight;
    // Counting goes on across a Flush and starts at 1, which leaves 0 free to mean that no set is
    // shown.
    set.number = ++added;
    for (const AVSubtitleRect* rect : decoded.pictures) set.pictures.push_back(PictureOf(*rect));
    // A set goes behind those with the same start, so At finds the one added last.
    const auto at = std::upper_bound(sets.begin(), sets.end(), set.start, [](REFERENCE_TIME start, const Set& other) { return start < other.start; });
    sets.insert(at, std::move(set));
    // The first set goes only once its successor is too old as well, since it may last until that
    // one starts. With starts at 0, 10 and 45 s the limit is 15 s: the set at 0 goes, the one at
    // 10 stays.
    const REFERENCE_TIME newest = sets.back().start;
    while (sets.size() > 1 && sets[1].start < newest - kKeptTime) sets.pop_front();
}

void BitmapLines::Flush() { sets.clear(); }

const std::vector<SubtitleImage>* BitmapLines::At(REFERENCE_TIME time, int* width, int* height, size_t* index) const {
    const auto after = std::upper_bound(sets.begin(), sets.end(), time, [](REFERENCE_TIME at, const Set& set) { return at < set.start; });
    if (after == sets.begin()) return nullptr;
    const Set& shown = *(after - 1);
    // An empty set is kept like the others: found here, it hides the set before it.
    if (time >= shown.stop || shown.pictures.empty()) return nullptr;
    *width = shown.width;
    *height = shown.height;
    *index = shown.number;
    return &shown.pictures;
}
