#include "platform/media/formats/picture_converter.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// The deprecated JPEG formats are their plain twins in full range. The scaler is given the
// twin, and the range apart as for any other picture: given a JPEG format, it warns about it
// on every context it builds.
AVPixelFormat PlainFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// A picture that states no matrix is taken as BT.709 when it is HD and BT.601 otherwise: HD
// material is mastered in BT.709 and SD in BT.601, and other players guess by the same size
// rule, so such a file shows the same colours here as there.
int MatrixOf(const AVFrame& picture) {
    if (picture.colorspace != AVCOL_SPC_UNSPECIFIED) return picture.colorspace;
    return picture.width >= 1280 || picture.height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
}

// Gives the scaler the picture's matrix, and its range where it states one: without, the
// format's own stays (limited for Y'CbCr, full for grey). The rest stays as the scaler has it.
bool SetColours(SwsContext* scaler, AVColorRange range, int matrix) {
    int* inverse = nullptr;
    int fullRange = 0;
    int* table = nullptr;
    int rgbRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(scaler, &inverse, &fullRange, &table, &rgbRange, &brightness, &contrast, &saturation) < 0) {
        return false;
    }
    if (range != AVCOL_RANGE_UNSPECIFIED) fullRange = range == AVCOL_RANGE_JPEG;
    return sws_setColorspaceDetails(scaler, sws_getCoefficients(matrix), fullRange, table, rgbRange, brightness, contrast,
                                    saturation) >= 0;
}

// A target the converter's threads write into stays the caller's: its wrapper frees nothing.
void KeepTarget(void*, uint8_t*) {}

// A thread is worth its hand-over for about two million pixels of picture: a 1080p picture is
// converted on one, a 4K one on four.
constexpr long long kPixelsPerThread = 2'000'000;

int ThreadsFor(int most, int width, int height) {
    const long long wanted = static_cast<long long>(width) * height / kPixelsPerThread;
    return static_cast<int>(std::clamp<long long>(wanted, 1, most));
}

// A picture made smaller is averaged over the pixels each target pixel covers, as sharp as
// bicubic and half its cost at 4K; one made larger is interpolated bicubically.
int FilterFor(int width, int height, int targetWidth, int targetHeight) {
    return targetWidth < width && targetHeight < height ? SWS_AREA : SWS_BICUBIC;
}

SwsContext* NewScaler(int threads, int width, int height, AVPixelFormat format, int targetWidth, int targetHeight) {
    SwsContext* made = sws_alloc_context();
    if (made == nullptr) return nullptr;
    const bool set = av_opt_set_int(made, "srcw", width, 0) >= 0 && av_opt_set_int(made, "srch", height, 0) >= 0 &&
                     av_opt_set_int(made, "src_format", format, 0) >= 0 && av_opt_set_int(made, "dstw", targetWidth, 0) >= 0 &&
                     av_opt_set_int(made, "dsth", targetHeight, 0) >= 0 &&
                     av_opt_set_int(made, "dst_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
                     av_opt_set_int(made, "sws_flags", FilterFor(width, height, targetWidth, targetHeight), 0) >= 0 &&
                     av_opt_set_int(made, "threads", ThreadsFor(threads, width, height), 0) >= 0;
    if (!set || sws_init_context(made, nullptr, nullptr) < 0) {
        sws_freeContext(made);
        return nullptr;
    }
    return made;
}

}  // namespace

PictureConverter::PictureConverter(int threads) : threads(threads < 1 ? 1 : threads), targetFrame(av_frame_alloc()) {}

bool PictureConverter::CanConvert(const AVFrame& picture) {
    return picture.width > 0 && picture.height > 0 && sws_isSupportedInput(static_cast<AVPixelFormat>(picture.format)) > 0;
}

PictureConverter::Setup PictureConverter::SetupOf(const AVFrame& picture, int width, int height) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    const AVPixelFormat plain = PlainFormat(format);
    return {picture.width, picture.height, plain, plain != format ? AVCOL_RANGE_JPEG : picture.color_range,
            MatrixOf(picture), width, height};
}

bool PictureConverter::Prepare(const Setup& setup) {
    if (scaler && setup == prepared) return true;
    scaler.reset(NewScaler(threads, setup.width, setup.height, setup.format, setup.targetWidth, setup.targetHeight));
    if (!scaler || !SetColours(scaler.get(), setup.range, setup.matrix)) {
        scaler.reset();
        return false;
    }
    prepared = setup;
    ++built;
    return true;
}

bool PictureConverter::Convert(const AVFrame& picture, int width, int height, uint8_t* target, int stride) {
    if (!CanConvert(picture) || width <= 0 || height <= 0 || !Prepare(SetupOf(picture, width, height))) return false;
    // libswscale spreads a picture over its threads only for reference-counted frames.
    const bool spread = ThreadsFor(threads, picture.width, picture.height) > 1;
    if (spread && picture.buf[0] != nullptr && stride > 0 && targetFrame) return ConvertOnThreads(picture, target, stride);
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    return sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) == height;
}

bool PictureConverter::ConvertOnThreads(const AVFrame& picture, uint8_t* target, int stride) {
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(prepared.targetHeight);
    AVBufferRef* reference = Wrapped(target, bytes);
    if (reference == nullptr) return false;
    AVFrame& frame = *targetFrame;
    frame.format = AV_PIX_FMT_BGRA;
    frame.width = prepared.targetWidth;
    frame.height = prepared.targetHeight;
    frame.data[0] = target;
    frame.linesize[0] = stride;
    // Lent for the call: the wrapper stays in `wrapped`.
    frame.buf[0] = reference;
    const int result = sws_scale_frame(scaler.get(), &frame, &picture);
    frame.buf[0] = nullptr;
    return result >= 0;
}

AVBufferRef* PictureConverter::Wrapped(uint8_t* target, size_t bytes) {
    for (const WrappedTarget& known : wrapped) {
        if (known.data == target && known.bytes == bytes && known.reference) return known.reference.get();
    }
    WrappedTarget& slot = wrapped[nextWrapped];
    nextWrapped = (nextWrapped + 1) % wrapped.size();
    slot.reference.reset(av_buffer_create(target, bytes, KeepTarget, nullptr, 0));
    slot.data = target;
    slot.bytes = bytes;
    return slot.reference.get();
}
