// The subtitle compositor on its own: packets as the source hands them over, and the scene it
// gives for a picture's time, read pixel by pixel.
#include "platform/media/subtitles/subtitle_compositor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/media_file.h"
#include "tests/support/film_media.h"
#include "tests/support/test_media.h"

namespace {

constexpr REFERENCE_TIME kMillisecond = UNITS / 1000;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// How many pixels of the scene are nearly `colour` (0xRRGGBB) and nearly opaque.
int PixelsOf(const SubtitleScene& scene, uint32_t colour) {
    int count = 0;
    for (const SubtitleImage& image : scene.images) {
        for (const uint32_t pixel : image.pixels) {
            bool near = (pixel >> 24) > 0xE0;
            for (int shift : {0, 8, 16}) {
                near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) < 32;
            }
            count += near ? 1 : 0;
        }
    }
    return count;
}

void Add(SubtitleCompositor* compositor, const std::string& text, REFERENCE_TIME start, REFERENCE_TIME stop) {
    compositor->AddPacket(reinterpret_cast<const uint8_t*>(text.data()), text.size(), start, stop);
}

const SubtitleScene& At(SubtitleCompositor* compositor, REFERENCE_TIME time) {
    return compositor->SceneAt(time, kWidth, kHeight, kWidth, kHeight);
}

SubtitleFormat TextFormat(const std::string& codec, const std::string& header = "") {
    SubtitleFormat format;
    format.codec = codec;
    format.header.assign(header.begin(), header.end());
    return format;
}

constexpr const char* kBlocks = "\u2588\u2588\u2588\u2588\u2588\u2588";

// A line from 1.000 to 4.000 s is on the picture at 1.000 s, and on the last one before 4.000 s,
// never on those outside; a flush takes it away.
TEST(SubtitleCompositor, ATextLineShowsFromItsStartToJustBeforeItsEnd) {
    int changes = 0;
    SubtitleCompositor compositor([&] { ++changes; });
    compositor.SetFormat(TextFormat("subrip"));
    Add(&compositor, kBlocks, 1000 * kMillisecond, 4000 * kMillisecond);
    EXPECT_GE(changes, 2) << "the format and the line";
    const std::pair<REFERENCE_TIME, bool> pictures[] = {
        {960, false}, {1000, true}, {2500, true}, {3960, true}, {4000, false}, {4040, false},
    };
    for (const auto& [milliseconds, shown] : pictures) {
        const int white = PixelsOf(At(&compositor, milliseconds * kMillisecond), 0xFFFFFF);
        EXPECT_EQ(white > 50, shown) << "picture at " << milliseconds << " ms: " << white << " white pixels";
    }
    const SubtitleScene& scene = At(&compositor, 2000 * kMillisecond);
    ASSERT_EQ(scene.images.size(), 1u);
    EXPECT_GT(scene.images[0].y, kHeight / 2) << "at the bottom, as the default style places it";
    const int before = changes;
    compositor.Clear();
    EXPECT_GT(changes, before);
    EXPECT_EQ(PixelsOf(At(&compositor, 2000 * kMillisecond), 0xFFFFFF), 0);
}

// The lines are laid out at the size the picture is drawn: twice the size, twice the text.
TEST(SubtitleCompositor, TextIsLaidOutAtTheSizeThePictureIsDrawn) {
    SubtitleCompositor compositor(nullptr);
    compositor.SetFormat(TextFormat("subrip"));
    Add(&compositor, kBlocks, 0, 2 * UNITS);
    const int small = PixelsOf(compositor.SceneAt(UNITS, kWidth, kHeight, kWidth, kHeight), 0xFFFFFF);
    const SubtitleScene& large = compositor.SceneAt(UNITS, kWidth, kHeight, 2 * kWidth, 2 * kHeight);
    EXPECT_EQ(large.canvasWidth, 2 * kWidth);
    EXPECT_NEAR(PixelsOf(large, 0xFFFFFF), 4 * small, small) << small;
}

// An ASS track keeps its styles: primary colour &H000000FF (blue, green, red) is red.
TEST(SubtitleCompositor, AnAssTrackIsDrawnInTheColourOfItsStyle) {
    std::string header = PlainAssHeader(kWidth, kHeight);
    const std::string white = "&H00FFFFFF,&H00FFFFFF";
    header.replace(header.find(white), white.size(), "&H000000FF,&H000000FF");
    SubtitleCompositor compositor(nullptr);
    compositor.SetFormat(TextFormat("ass", header));
    Add(&compositor, std::string("1,0,Default,,0,0,0,,") + kBlocks, 0, 2 * UNITS);
    const SubtitleScene& scene = At(&compositor, UNITS);
    EXPECT_GT(PixelsOf(scene, 0xFF0000), 50);
    EXPECT_EQ(PixelsOf(scene, 0xFFFFFF), 0);
    Add(&compositor, std::string("2,0,Default,,0,0,0,,{\\c&H00FF00&}") + kBlocks, 3 * UNITS, 4 * UNITS);
    EXPECT_GT(PixelsOf(At(&compositor, 3 * UNITS), 0x00FF00), 50) << "an override in the line";
}

// A DVB subtitle's picture lies on its canvas where the file puts it, until the next set
// (which clears the screen) begins.
TEST(SubtitleCompositor, ABitmapSubtitleShowsItsPictureOnItsCanvasUntilTheNextSet) {
    ScratchDirectory scratch;
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.audio = {Tone(300.0)};
    recipe.seconds = 3.0;
    BitmapSubtitleTrack track;
    track.canvasWidth = 720;
    track.canvasHeight = 576;
    track.pictures = {SubtitlePicture{0.5, 1.5, 100, 400, 200, 50, 0xFF00FF00}};
    recipe.bitmaps = {track};
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("dvb.mkv"), recipe, &error)) << error;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(scratch.File("dvb.mkv"), &file, nullptr), S_OK);
    ASSERT_EQ(file->SubtitleStreams().size(), 1u);
    const int stream = file->SubtitleStreams()[0];
    const AVCodecParameters& parameters = *file->Stream(stream)->codecpar;
    SubtitleFormat format;
    format.codec = avcodec_get_name(parameters.codec_id);
    format.width = parameters.width;
    format.height = parameters.height;
    SubtitleCompositor compositor(nullptr);
    compositor.SetFormat(format);
    file->SetStreamRead(stream, true);
    PacketOwner packet(av_packet_alloc());
    int packets = 0;
    while (file->ReadPacket(stream, packet.get()) == 0) {
        REFERENCE_TIME start = 0;
        ASSERT_TRUE(file->MediaTimeOf(stream, packet->pts, &start));
        compositor.AddPacket(packet->data, static_cast<size_t>(packet->size), start, start);
        av_packet_unref(packet.get());
        ++packets;
    }
    EXPECT_EQ(packets, 2) << "the picture and the set that clears it";
    EXPECT_TRUE(At(&compositor, 400 * kMillisecond).images.empty());
    const SubtitleScene& shown = At(&compositor, UNITS);
    EXPECT_EQ(shown.canvasWidth, 720);
    EXPECT_EQ(shown.canvasHeight, 576);
    ASSERT_EQ(shown.images.size(), 1u);
    EXPECT_EQ(shown.images[0].x, 100);
    EXPECT_EQ(shown.images[0].y, 400);
    EXPECT_EQ(PixelsOf(shown, 0x00FF00), 200 * 50);
    EXPECT_TRUE(At(&compositor, 1600 * kMillisecond).images.empty()) << "cleared";
}

// A film brings the fonts its styles name: with fontconfig knowing no fonts at all, only the
// attached one draws the text.
TEST(SubtitleCompositor, TheFontsAFilmBringsAreUsed) {
    ScratchDirectory scratch;
    std::ofstream(scratch.File("fonts.conf")) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << scratch.Path()
                                              << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", scratch.File("fonts.conf").c_str(), 1);
    const std::vector<uint8_t> font = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(font.empty());
    for (const bool attached : {false, true}) {
        SubtitleFormat format = TextFormat("ass", PlainAssHeader(kWidth, kHeight));
        if (attached) format.fonts = {{"DejaVuSans.ttf", font}};
        SubtitleCompositor compositor(nullptr);
        compositor.SetFormat(format);
        Add(&compositor, "1,0,Default,,0,0,0,,WWWW", 0, 2 * UNITS);
        EXPECT_EQ(PixelsOf(At(&compositor, UNITS), 0xFFFFFF) > 20, attached) << (attached ? "attached" : "no font");
    }
}

}  // namespace
