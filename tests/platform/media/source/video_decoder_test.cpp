#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/source/detail/video_decoder.h"
#include "tests/support/test_media.h"

namespace {

// A colour far from grey, where both a wrong range and a wrong matrix move every channel.
constexpr TestPatternColour kColour{200, 60, 110};

// How far a channel may be off: the encoders' rounding and the scaler's fixed-point maths.
constexpr int kTolerance = 3;

// The weights of red and blue in luma.
struct Matrix {
    double red;
    double blue;
};
constexpr Matrix kBt601{0.299, 0.114};
constexpr Matrix kBt709{0.2126, 0.0722};

int Level(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

// The stream levels of `colour`, from the matrix's definition: limited range puts luma in
// 16..235 and chroma in 16..240, full range uses 0..255 for both.
PictureLevels LevelsOf(const TestPatternColour& colour, const Matrix& matrix, bool fullRange) {
    const double red = colour.red / 255.0;
    const double green = colour.green / 255.0;
    const double blue = colour.blue / 255.0;
    const double luma = matrix.red * red + (1.0 - matrix.red - matrix.blue) * green + matrix.blue * blue;
    const double cb = (blue - luma) / (2.0 * (1.0 - matrix.blue));
    const double cr = (red - luma) / (2.0 * (1.0 - matrix.red));
    const double lumaScale = fullRange ? 255.0 : 219.0;
    const double chromaScale = fullRange ? 255.0 : 224.0;
    return {Level((fullRange ? 0.0 : 16.0) + lumaScale * luma), Level(128.0 + chromaScale * cb), Level(128.0 + chromaScale * cr)};
}

struct ColourCase {
    const char* name;
    const char* container;
    const char* encoder;
    const char* pixelFormat;
    const char* range;   // what the stream states; "" for nothing
    const char* matrix;
    int width;
    int height;
    Matrix madeWith;  // how the stream's levels were made from the colour
    bool fullRange;
};

void PrintTo(const ColourCase& test, std::ostream* out) { *out << test.name; }

class VideoDecoderColourTest : public testing::TestWithParam<ColourCase> {
protected:
    ScratchDirectory scratch;
};

TEST_P(VideoDecoderColourTest, PicturesShowTheColourTheStreamStates) {
    const ColourCase& test = GetParam();
    if (!EncoderAvailable(test.encoder)) GTEST_SKIP() << "no encoder " << test.encoder;
    MediaRecipe recipe;
    recipe.container = test.container;
    recipe.seconds = 0.3;
    recipe.withVideo = true;
    recipe.videoEncoder = test.encoder;
    recipe.videoPixelFormat = test.pixelFormat;
    recipe.videoRange = test.range;
    recipe.videoMatrix = test.matrix;
    recipe.videoWidth = test.width;
    recipe.videoHeight = test.height;
    recipe.videoSolid = true;
    recipe.videoLevels = LevelsOf(kColour, test.madeWith, test.fullRange);
    const std::string path = scratch.File(std::string(test.name) + "." + test.container);
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(path, &file, &error), S_OK) << error;
    file->SetStreamRead(file->VideoStream(), true);
    std::unique_ptr<VideoDecoder> decoder;
    ASSERT_EQ(VideoDecoder::Create(*file, file->VideoStream(), &decoder), S_OK);
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    ASSERT_EQ(decoder->Next(&start, &stop), S_OK);
    std::vector<uint8_t> picture(static_cast<size_t>(test.width) * test.height * 4);
    ASSERT_TRUE(decoder->Convert(picture.data(), test.width * 4));
    // The largest error of each channel, in the byte order blue, green, red, alpha.
    const int expected[4] = {kColour.blue, kColour.green, kColour.red, 255};
    int worst[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < picture.size(); ++i) worst[i % 4] = std::max(worst[i % 4], std::abs(picture[i] - expected[i % 4]));
    EXPECT_LE(worst[0], kTolerance) << "blue";
    EXPECT_LE(worst[1], kTolerance) << "green";
    EXPECT_LE(worst[2], kTolerance) << "red";
    EXPECT_EQ(worst[3], 0) << "alpha";
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoDecoderColourTest,
    testing::Values(ColourCase{"mjpeg_yuvj420p", "avi", "mjpeg", "yuvj420p", "", "", 64, 48, kBt601, true},
                    ColourCase{"h264_limited", "mp4", "libx264", "yuv420p", "tv", "", 64, 48, kBt601, false},
                    // Decoded in a JPEG pixel format.
                    ColourCase{"h264_full_range", "mp4", "libx264", "yuv420p", "pc", "", 64, 48, kBt601, true},
                    // Decoded in the plain format, the range stated beside it: by the stream
                    // itself, or only by the container.
                    ColourCase{"vp9_full_range", "webm", "libvpx-vp9", "yuv420p", "pc", "", 64, 48, kBt601, true},
                    ColourCase{"ffv1_full_range", "matroska", "ffv1", "yuv420p", "pc", "", 64, 48, kBt601, true},
                    ColourCase{"h264_bt601", "mp4", "libx264", "yuv420p", "", "smpte170m", 64, 48, kBt601, false},
                    ColourCase{"h264_bt709", "mp4", "libx264", "yuv420p", "", "bt709", 64, 48, kBt709, false},
                    ColourCase{"h264_bt709_full_range", "matroska", "libx264", "yuv420p", "pc", "bt709", 64, 48, kBt709, true},
                    ColourCase{"h264_hd_unstated", "mp4", "libx264", "yuv420p", "", "", 1280, 720, kBt709, false},
                    ColourCase{"h264_sd_unstated", "mp4", "libx264", "yuv420p", "", "", 720, 576, kBt601, false}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

}  // namespace
