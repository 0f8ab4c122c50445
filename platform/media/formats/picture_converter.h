// Converts decoded pictures to 32-bit RGB at the size asked for, in the colours each picture
// states: its range (full for the deprecated JPEG pixel formats) and its matrix. It keeps one
// scaling context and builds it again only when the pictures' size, format, range or matrix
// or the size asked for change. A picture made smaller is averaged, one made larger is
// interpolated bicubically. Allowed more than one thread, it converts a large
// reference-counted picture into top-down rows on threads of libswscale's own, one for every
// two million pixels of picture up to the number allowed. Used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/media/formats/picture_owners.h"

class PictureConverter {
public:
    // At most `threads` threads for one picture.
    explicit PictureConverter(int threads = 1);

    // Whether Convert takes `picture`: it has a size, in a pixel format the scaler reads.
    static bool CanConvert(const AVFrame& picture);

    // Writes `picture` (read only) at `width` × `height` as rows of pixels with the bytes blue,
    // green, red and 255, the first row at `target` and each next one `stride` bytes on
    // (negative for bottom-up rows). False when the picture cannot be converted.
    bool Convert(const AVFrame& picture, int width, int height, uint8_t* target, int stride);

    // How many scaling contexts it has built so far.
    int ContextsBuilt() const { return built; }

private:
    // What the scaling context depends on.
    struct Setup {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
        // An AVColorSpace, which sws_getCoefficients numbers alike (BT.601 for one it lacks).
        int matrix = 0;
        int targetWidth = 0;
        int targetHeight = 0;

        bool operator==(const Setup& other) const {
            return width == other.width && height == other.height && format == other.format && range == other.range &&
                   matrix == other.matrix && targetWidth == other.targetWidth && targetHeight == other.targetHeight;
        }
    };
    // A target the threads write into, wrapped once: the same few targets come again and again.
    struct WrappedTarget {
        uint8_t* data = nullptr;
        size_t bytes = 0;
        BufferReferenceOwner reference;
    };

    static Setup SetupOf(const AVFrame& picture, int width, int height);
    bool Prepare(const Setup& setup);
    bool ConvertOnThreads(const AVFrame& picture, uint8_t* target, int stride);
    AVBufferRef* Wrapped(uint8_t* target, size_t bytes);

    const int threads;
    ScalerOwner scaler;
    Setup prepared;  // what `scaler` was built for
    int built = 0;
    FrameOwner targetFrame;
    std::array<WrappedTarget, 4> wrapped{};
    size_t nextWrapped = 0;
};
