#include "platform/media/video/video_display.h"

// For the programs that show no pictures (lumora-render, and the ThreadSanitizer and fuzz
// builds, which leave Qt out): the pictures are still taken in time, and shown nowhere.
std::unique_ptr<VideoDisplay> CreateVideoDisplay(VideoFrameSlot&, FullScreenLeft) { return nullptr; }
