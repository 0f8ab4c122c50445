#include "platform/media/source/detail/picture_converter.h"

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

}  // namespace

bool PictureConverter::CanConvert(const AVFrame& picture) {
    return picture.width > 0 && picture.height > 0 && sws_isSupportedInput(static_cast<AVPixelFormat>(picture.format)) > 0;
}

PictureConverter::Source PictureConverter::SourceOf(const AVFrame& picture) {
    const auto format = static_cast<AVPixelFormat>(picture.format);
    const AVPixelFormat plain = PlainFormat(format);
    return {picture.width, picture.height, plain, plain != format ? AVCOL_RANGE_JPEG : picture.color_range, MatrixOf(picture)};
}

bool PictureConverter::Prepare(const Source& source) {
    if (scaler && source == prepared) return true;
    scaler.reset(sws_getContext(source.width, source.height, source.format, width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                nullptr, nullptr, nullptr));
    if (!scaler || !SetColours(scaler.get(), source.range, source.matrix)) {
        scaler.reset();
        return false;
    }
    prepared = source;
    ++built;
    return true;
}

bool PictureConverter::Convert(const AVFrame& picture, uint8_t* target, int stride) {
    if (!CanConvert(picture) || !Prepare(SourceOf(picture))) return false;
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    return sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) == height;
}
