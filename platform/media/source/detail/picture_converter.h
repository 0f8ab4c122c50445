// Converts decoded pictures to 32-bit RGB at one size, in the colours each picture states: its
// range (full for the deprecated JPEG pixel formats) and its matrix. It keeps one scaling
// context and builds it again only when the pictures' size, format, range or matrix change.
// Used by one thread at a time.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/source/detail/scaler_owner.h"

class PictureConverter {
public:
    PictureConverter(int width, int height) : width(width), height(height) {}

    // Whether Convert takes `picture`: it has a size, in a pixel format the scaler reads.
    static bool CanConvert(const AVFrame& picture);

    // Writes `picture` (read only) at the converter's size as rows of pixels with the bytes
    // blue, green, red and 255, the first row at `target` and each next one `stride` bytes on
    // (negative for bottom-up rows). False when the picture cannot be converted.
    bool Convert(const AVFrame& picture, uint8_t* target, int stride);

    // How many scaling contexts it has built so far.
    int ContextsBuilt() const { return built; }

private:
    // What the scaling context depends on.
    struct Source {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
        // An AVColorSpace, which sws_getCoefficients numbers alike (BT.601 for one it lacks).
        int matrix = 0;

        bool operator==(const Source& other) const {
            return width == other.width && height == other.height && format == other.format && range == other.range &&
                   matrix == other.matrix;
        }
    };

    static Source SourceOf(const AVFrame& picture);
    bool Prepare(const Source& source);

    const int width;
    const int height;
    ScalerOwner scaler;
    Source prepared;  // what `scaler` was built for
    int built = 0;
};
