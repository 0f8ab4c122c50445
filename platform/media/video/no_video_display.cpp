#include "platform/media/video/detail/video_display.h"

// This build has no window system (the ThreadSanitizer build leaves Qt out): pictures are
// still taken in time, and shown nowhere.
std::unique_ptr<VideoDisplay> CreateVideoDisplay(VideoFrameSlot&, FullScreenLeft) { return nullptr; }
