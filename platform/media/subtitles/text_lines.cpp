/*
 * Lays out a text track's events with libass and flattens what is shown at one time into a single
 * premultiplied image. Create sets up the library, renderer and track together or gives null; Add
 * and Flush change the events and set `added`. Draw renders, finds the box around libass's parts
 * and blends them into a buffer of just that size. It also remembers the sizes last used, so that
 * it can answer false while the caller's earlier image still holds.
 */
#include "platform/media/subtitles/detail/text_lines.h"

#include <algorithm>
#include <climits>
#include <cstdarg>

namespace {

constexpr REFERENCE_TIME kMillisecond = UNITS / 1000;

// libass prints its notes on standard error; the player prints nothing.
void Quiet(int, const char*, va_list, void*) {}

// libass counts in whole milliseconds. Division rounds towards zero, so negative times are
// corrected to round down: -15000 gives -1, which lies after the time, and so becomes -2.
long long Milliseconds(REFERENCE_TIME time) {
    const REFERENCE_TIME whole = time / kMillisecond;
    return whole * kMillisecond > time ? whole - 1 : whole;
}

// Blends an image of one colour and an alpha mask over the premultiplied picture.
void Blend(const ASS_Image& part, SubtitleImage* image) {
    const uint32_t red = part.color >> 24;
    const uint32_t green = (part.color >> 16) & 0xFF;
    const uint32_t blue = (part.color >> 8) & 0xFF;
    // libass packs its colours as 0xRRGGBBAA, where the last byte is transparency: 0 is opaque.
    const uint32_t opacity = 255 - (part.color & 0xFF);
    for (int y = 0; y < part.h; ++y) {
        const unsigned char* mask = part.bitmap + static_cast<ptrdiff_t>(y) * part.stride;
        // Part positions are relative to the whole frame, the rows to the image's corner. The
        // image must enclose the part, which the box worked out in Draw ensures.
        uint32_t* row = image->pixels.data() + static_cast<size_t>(part.dst_y - image->y + y) * image->width + (part.dst_x - image->x);
        for (int x = 0; x < part.w; ++x) {
            const uint32_t alpha = mask[x] * opacity / 255;
            if (alpha == 0) continue;
            const uint32_t below = row[x];
            const uint32_t keep = 255 - alpha;
            // The two weights add up to 255, so no channel can overflow into the next. Alpha takes
            // the same path with 255 as its colour: white at alpha 128 over an empty pixel gives
            // 128 in all four channels, 0x80808080.
            const auto mix = [&](uint32_t colour, int shift) { return (colour * alpha + ((below >> shift) & 0xFF) * keep) / 255; };
            row[x] = (mix(255, 24) << 24) | (mix(red, 16) << 16) | (mix(green, 8) << 8) | mix(blue, 0);
        }
    }
}

}  // namespace

std::unique_ptr<TextLines> TextLines::Create(const std::string& assHeader, const std::vector<SubtitleFont>& fonts) {
    ASS_Library* library = ass_library_init();
    if (library == nullptr) return nullptr;
    ass_set_message_cb(library, Quiet, nullptr);
    for (const SubtitleFont& font : fonts) {
        // The file's fonts go in before ass_set_fonts, which sets up the font selection.
        ass_add_font(library, font.name.c_str(), reinterpret_cast<const char*>(font.data.data()), static_cast<int>(font.data.size()));
    }
    ASS_Renderer* renderer = ass_renderer_init(library);
    ASS_Track* track = renderer != nullptr ? ass_new_track(library) : nullptr;
    // A null track stands for either failure, so the renderer may or may not exist here.
    if (track == nullptr) {
        if (renderer != nullptr) ass_renderer_done(renderer);
        ass_library_done(library);
        return nullptr;
    }
    ass_set_fonts(renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    std::string header = assHeader;
    ass_process_codec_private(track, header.data(), static_cast<int>(header.size()));
    return std::unique_ptr<TextLines>(new TextLines(library, renderer, track));
}

TextLines::TextLines(ASS_Library* library, ASS_Renderer* renderer, ASS_Track* track)
    : library(library), renderer(renderer), track(track) {}

// The library goes last, since the track and the renderer were made from it.
TextLines::~TextLines() {
    ass_free_track(track);
    ass_renderer_done(renderer);
    ass_library_done(library);
}

void TextLines::Add(const std::string& event, REFERENCE_TIME start, REFERENCE_TIME stop) {
    // libass takes a writable buffer, hence the copy.
    std::string line = event;
    const long long from = Milliseconds(start);
    // Both ends are rounded down, so a very short line could come to 0 ms; it gets at least 1.
    ass_process_chunk(track, line.data(), static_cast<int>(line.size()), from, std::max(Milliseconds(stop) - from, 1LL));
    added = true;
}

void TextLines::Flush() {
    ass_flush_events(track);
    added = true;
}

bool TextLines::Draw(REFERENCE_TIME time, int pictureWidth, int pictureHeight, int targetWidth, int targetHeight,
                     SubtitleImage* image) {
    // `added` starts out true, so the first Draw gives an image even if libass reports no
    // movement.
    bool changed = added;
    added = false;
    if (targetWidth != frameWidth || targetHeight != frameHeight || pictureWidth != storageWidth || pictureHeight != storageHeight) {
        ass_set_frame_size(renderer, targetWidth, targetHeight);
        ass_set_storage_size(renderer, pictureWidth, pictureHeight);
        frameWidth = targetWidth;
        frameHeight = targetHeight;
        storageWidth = pictureWidth;
        storageHeight = pictureHeight;
        changed = true;
    }
    int moved = 0;
    // libass compares with its previous frame and leaves `moved` at 0 when the images are
    // identical.
    const ASS_Image* parts = ass_render_frame(renderer, track, Milliseconds(time), &moved);
    if (!changed && moved == 0) return false;
    // The box starts inside out, so it stays empty unless a part has an area. Parts at x 100 and
    // 140, 50 and 30 wide, give left 100 and right 170.
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (const ASS_Image* part = parts; part != nullptr; part = part->next) {
        if (part->w <= 0 || part->h <= 0) continue;
        left = std::min(left, part->dst_x);
        top = std::min(top, part->dst_y);
        right = std::max(right, part->dst_x + part->w);
        bottom = std::max(bottom, part->dst_y + part->h);
    }
    *image = SubtitleImage{};
    // Nothing is shown now, but that is a change too: true with an empty image makes the caller
    // take the old lines away.
    if (left >= right) return true;
    image->x = left;
    image->y = top;
    image->width = right - left;
    image->height = bottom - top;
    image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
    // The parts are blended in libass's list order, which puts shadows and outlines beneath the
    // letters.
    for (const ASS_Image* part = parts; part != nullptr; part = part->next) {
        if (part->w > 0 && part->h > 0) Blend(*part, image);
    }
    return true;
}
