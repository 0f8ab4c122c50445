/*
 * Checks the conversion of decoded pictures to four bytes a pixel: when the scaling context is
 * rebuilt, which luma range is assumed, and that several threads give the same bytes as one. Make
 * builds flat grey frames from a Picture description, and the tests pass them to Convert with a
 * target size, buffer and row stride. The converter keeps its context from call to call, so the
 * order of the calls decides how many are built.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "platform/media/formats/picture_converter.h"

namespace {

struct Picture {
    int width;
    int height;
    AVPixelFormat format;
    AVColorRange range;
    AVColorSpace matrix;
};

// A picture with the given description, all of luma `level` and without colour.
FrameOwner Make(const Picture& description, int level = 128) {
    FrameOwner frame(av_frame_alloc());
    frame->width = description.width;
    frame->height = description.height;
    frame->format = description.format;
    frame->color_range = description.range;
    frame->colorspace = description.matrix;
    // Size and format have to be set before this call, which allocates the planes from them;
    // alignment 0 lets the library choose, so a row may be longer than its pixels.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(description.format);
    for (int plane = 0; plane < av_pix_fmt_count_planes(description.format); ++plane) {
        // Chroma rows are rounded up: 48 luma rows give 24 in 4:2:0, and an odd height keeps its
        // last half row.
        const int rows = plane == 0 ? description.height : AV_CEIL_RSHIFT(description.height, layout->log2_chroma_h);
        // Filling by linesize covers the padding too. 128 is neutral chroma, also for NV12, whose
        // two chroma components share one plane.
        std::memset(frame->data[plane], plane == 0 ? level : 128, static_cast<size_t>(frame->linesize[plane]) * rows);
    }
    return frame;
}

TEST(PictureConverter, BuildsItsContextOnlyWhenSizeFormatRangeOrMatrixChange) {
    struct Step {
        const char* what;
        Picture picture;
        // The running total since the converter was made, not the number built by this step.
        int contextsBuilt;
    };
    // The target stays 64x48 throughout, so each rise comes from the source alone. The JPEG format
    // and its plain twin stated as full range mean the same to the converter, hence the total
    // stays at 2 between them.
    const Step steps[] = {
        {"the first picture", {64, 48, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_UNSPECIFIED}, 1},
        {"the same again", {64, 48, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_UNSPECIFIED}, 1},
        {"and again", {64, 48, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_UNSPECIFIED}, 1},
        {"a JPEG format", {64, 48, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED}, 2},
        {"the same again", {64, 48, AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED}, 2},
        {"its plain twin in full range", {64, 48, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_UNSPECIFIED}, 2},
        {"another matrix", {64, 48, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709}, 3},
        {"another format", {64, 48, AV_PIX_FMT_NV12, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709}, 4},
        {"another size", {32, 24, AV_PIX_FMT_NV12, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709}, 5},
        {"the same again", {32, 24, AV_PIX_FMT_NV12, AVCOL_RANGE_JPEG, AVCOL_SPC_BT709}, 5},
    };
    PictureConverter converter;
    std::vector<uint8_t> target(64 * 48 * 4);
    for (const Step& step : steps) {
        FrameOwner picture = Make(step.picture);
        ASSERT_TRUE(picture) << step.what;
        ASSERT_TRUE(converter.Convert(*picture, 64, 48, target.data(), 64 * 4)) << step.what;
        EXPECT_EQ(converter.ContextsBuilt(), step.contextsBuilt) << step.what;
    }
    FrameOwner picture = Make(steps[0].picture);
    // The first description has been seen before, yet it counts as a change from the 32x24 NV12
    // picture: the total goes from 5 to 6 here, and to 7 with the smaller target below. An earlier
    // context is not found again.
    ASSERT_TRUE(converter.Convert(*picture, 64, 48, target.data(), 64 * 4));
    ASSERT_TRUE(converter.Convert(*picture, 32, 24, target.data(), 32 * 4));
    EXPECT_EQ(converter.ContextsBuilt(), 7) << "another size asked for";
}

// Luma 16 is black in limited range and a dark grey of 16 in full range; the same at the
// picture's own size and scaled to another.
TEST(PictureConverter, TakesTheStatedRangeElseTheFormatsOwn) {
    struct Case {
        const char* what;
        AVPixelFormat format;
        AVColorRange range;
        int grey;
    };
    const Case cases[] = {
        {"Y'CbCr, unstated", AV_PIX_FMT_YUV420P, AVCOL_RANGE_UNSPECIFIED, 0},
        {"Y'CbCr, limited", AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, 0},
        {"Y'CbCr, full", AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG, 16},
        {"a JPEG format", AV_PIX_FMT_YUVJ420P, AVCOL_RANGE_UNSPECIFIED, 16},
        {"grey, unstated", AV_PIX_FMT_GRAY8, AVCOL_RANGE_UNSPECIFIED, 16},
    };
    for (const Case& c : cases) {
        FrameOwner picture = Make({16, 16, c.format, c.range, AVCOL_SPC_UNSPECIFIED}, 16);
        ASSERT_TRUE(picture) << c.what;
        // Its own size, then enlarged, then reduced; a fresh converter for each keeps an earlier
        // context from hiding a wrong range.
        for (const int size : {16, 32, 8}) {
            PictureConverter converter;
            std::vector<uint8_t> target(static_cast<size_t>(size) * size * 4);
            ASSERT_TRUE(converter.Convert(*picture, size, size, target.data(), size * 4)) << c.what;
            for (size_t i = 0; i < target.size(); ++i) {
                // Each fourth byte is alpha and must be opaque. The other three are equal because
                // the chroma is neutral, so their order does not matter here; 2 levels are left
                // for rounding.
                ASSERT_NEAR(target[i], i % 4 == 3 ? 255 : c.grey, 2) << c.what << " at " << size << ", byte " << i;
            }
        }
    }
}

// A 4K picture of colour gradients, converted on one thread and on the threads a picture that
// large is given: they each write their own rows of the same picture, in its matrix and range,
// at its own size and made smaller.
TEST(PictureConverter, ThreadsWriteWhatOneThreadWrites) {
    FrameOwner picture = Make({3840, 2160, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, AVCOL_SPC_BT709});
    ASSERT_TRUE(picture);
    for (int y = 0; y < 2160; ++y) {
        // Luma runs from 16 to 235, the whole limited range, and moves by a step with each row, so
        // a band written to the wrong place would show.
        for (int x = 0; x < 3840; ++x) picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>(16 + (x + y) % 220);
    }
    for (int y = 0; y < 1080; ++y) {
        // Only the first chroma plane varies, from 64 to 191; the second keeps the 128 from Make.
        for (int x = 0; x < 1920; ++x) picture->data[1][y * picture->linesize[1] + x] = static_cast<uint8_t>(64 + x % 128);
    }
    for (const auto& [width, height] : {std::pair{3840, 2160}, std::pair{1280, 720}}) {
        std::vector<uint8_t> alone(static_cast<size_t>(width) * height * 4);
        std::vector<uint8_t> shared(alone.size());
        PictureConverter one;
        PictureConverter four(4);
        ASSERT_TRUE(one.Convert(*picture, width, height, alone.data(), width * 4));
        ASSERT_TRUE(four.Convert(*picture, width, height, shared.data(), width * 4));
        // Exact equality, with no tolerance: where one thread's rows meet the next, scaling must
        // not leave a seam, even at a third of the size.
        EXPECT_EQ(alone, shared) << width << "x" << height;
    }
}

}  // namespace
