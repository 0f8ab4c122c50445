// The subtitles of a film as a display draws them over its pictures: the video renderer's
// packets decoded by FFmpeg, text laid out by libass (with the fonts the file brings and
// fontconfig's), bitmap subtitles as they come; and, for the picture on screen, the images of
// the lines shown at that picture's time, at the size the picture is drawn. A track's format
// sets everything up on the streaming thread, outside the lock the drawing takes; the
// display's thread only draws. The packets and the format come on the subtitle input's
// streaming thread, a flush on the graph thread, the drawing on the display's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/media/formats/subtitle_format.h"
#include "platform/media/subtitles/subtitle_scene.h"
#include "platform/media/video/subtitle_overlay.h"

class BitmapLines;
class SubtitleDecoder;
class TextLines;

class SubtitleCompositor final : public SubtitleOverlay {
public:
    // `changed` is called, with no lock held and on any of the threads above, whenever the
    // lines have changed, so that a picture that stands (paused) is drawn again with them.
    explicit SubtitleCompositor(std::function<void()> changed);
    ~SubtitleCompositor();
    SubtitleCompositor(const SubtitleCompositor&) = delete;
    SubtitleCompositor& operator=(const SubtitleCompositor&) = delete;

    void SetFormat(const SubtitleFormat& format) override;
    void AddPacket(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) override;
    void Clear() override;

    // The lines shown at `time` (the picture's start) over a picture of the video's own size
    // drawn at the target size. Valid until the next call. The display's thread only.
    const SubtitleScene& SceneAt(REFERENCE_TIME time, int pictureWidth, int pictureHeight, int targetWidth, int targetHeight);

private:
    void Changed();

    const std::function<void()> changed;
    // The subtitle input's streaming thread only.
    SubtitleFormat format;
    std::unique_ptr<SubtitleDecoder> decoder;
    bool textTrack = false;

    std::mutex lock;
    // Under lock.
    std::unique_ptr<TextLines> text;
    std::unique_ptr<BitmapLines> bitmaps;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    uint64_t clears = 0;  // a packet decoded before a clear is stale
    bool fresh = true;    // the lines changed since the scene was made

    // The display's thread.
    SubtitleScene scene;
    size_t sceneSet = 0;  // the bitmap set the scene shows
};
