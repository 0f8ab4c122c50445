// The subtitles to draw over one picture: images of premultiplied 0xAARRGGBB pixels on a
// canvas, which is drawn over the picture's whole rectangle.
#pragma once

#include <cstdint>
#include <vector>

struct SubtitleImage {
    int x = 0;  // on the canvas
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // rows of `width`
};

// For text the canvas is the size the picture is drawn at; for bitmap subtitles the track's
// own canvas (or the video's size).
struct SubtitleScene {
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::vector<SubtitleImage> images;
};
