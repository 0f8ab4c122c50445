/*
 * Turns a track's packets into the images to draw over the picture on screen. SetFormat replaces
 * the decoder and the lines, AddPacket decodes outside the lock and stores the result under it,
 * and SceneAt draws from what is stored, handing back its last scene while nothing has changed.
 * Whoever changes the lines sets `fresh` under the lock and calls Changed only after letting go of
 * it, so the callback may take the lock itself.
 */
#include "platform/media/subtitles/subtitle_compositor.h"

#include "platform/media/subtitles/detail/bitmap_lines.h"
#include "platform/media/subtitles/detail/subtitle_decoder.h"
#include "platform/media/subtitles/detail/text_lines.h"

SubtitleCompositor::SubtitleCompositor(std::function<void()> changed)
    : changed(std::move(changed)), bitmaps(std::make_unique<BitmapLines>()) {}

SubtitleCompositor::~SubtitleCompositor() = default;

void SubtitleCompositor::Changed() {
    if (changed) changed();
}

// Setting up libass reads fontconfig's fonts, which can take a while: it happens here, off
// the display's thread and outside the lock, and the new lines take the old ones' place.
void SubtitleCompositor::SetFormat(const SubtitleFormat& newFormat) {
    // The same format again keeps the lines already collected; if no decoder could be made, the
    // set-up is tried once more.
    if (decoder && newFormat == format) return;
    format = newFormat;
    // On failure the decoder is left empty, and AddPacket then drops every packet.
    SubtitleDecoder::Create(format, &decoder);
    textTrack = decoder && decoder->IsText();
    std::unique_ptr<TextLines> lines = textTrack ? TextLines::Create(decoder->AssHeader(), format.fonts) : nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        text = std::move(lines);
        bitmaps->Flush();
        bitmapWidth = format.width;
        bitmapHeight = format.height;
        fresh = true;
    }
    Changed();
}

void SubtitleCompositor::AddPacket(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) {
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        seen = clears;
    }
    DecodedSubtitle decoded;
    if (!decoder || !decoder->Decode(data, size, start, stop, &decoded)) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        // A Clear that ran during the decoding has raised the count: adding this packet now would
        // bring back a line from before the flush.
        if (seen != clears) return;
        // When libass could not be set up, a text track has no `text`, and its events are dropped.
        if (textTrack && text) {
            for (const std::string& event : decoded.events) text->Add(event, decoded.start, decoded.stop);
        } else if (!textTrack) {
            bitmaps->Add(decoded, bitmapWidth, bitmapHeight);
        }
        fresh = true;
    }
    Changed();
}

void SubtitleCompositor::Clear() {
    {
        std::lock_guard<std::mutex> guard(lock);
        ++clears;
        if (text) text->Flush();
        bitmaps->Flush();
        fresh = true;
    }
    Changed();
}

const SubtitleScene& SubtitleCompositor::SceneAt(REFERENCE_TIME time, int pictureWidth, int pictureHeight, int targetWidth,
                                                 int targetHeight) {
    std::lock_guard<std::mutex> guard(lock);
    const bool wasFresh = fresh;
    fresh = false;
    if (text) {
        SubtitleImage image;
        if (!text->Draw(time, pictureWidth, pictureHeight, targetWidth, targetHeight, &image) && !wasFresh) return scene;
        // The canvas is the target itself, so libass's pixels are drawn without scaling.
        scene = SubtitleScene{targetWidth, targetHeight, {}};
        if (image.width > 0) scene.images.push_back(std::move(image));
        return scene;
    }
    int width = 0;
    int height = 0;
    size_t set = 0;
    const std::vector<SubtitleImage>* pictures = bitmaps->At(time, &width, &height, &set);
    if (pictures == nullptr) {
        scene = SubtitleScene{};
        // No set has the number 0, so the next set found is built anew, even if it is the one
        // shown before the gap.
        sceneSet = 0;
    } else if (set != sceneSet || wasFresh) {
        // The pictures are copied, because the scene is read after the lock is released, when a
        // flush may already have removed the set.
        scene = SubtitleScene{width > 0 ? width : pictureWidth, height > 0 ? height : pictureHeight, *pictures};
        sceneSet = set;
    }
    return scene;
}
