// The player's window on a private X desktop: its caption, information text and size, that
// it plays the file through the amplifier to the end and quits with 0, that a file it cannot
// play closes it at once, and that the layout reaches the real controls.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "app/player_state.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/windows/message_loop.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player.h"
#include "tests/support/player_process.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_session_test.h"

using namespace std::chrono_literals;

void PrintTo(const XRect& rect, std::ostream* out) {
    *out << "(" << rect.left << ", " << rect.top << ") " << rect.right - rect.left << "x" << rect.bottom - rect.top;
}

namespace {

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::string Narrow(const std::u16string& ascii) { return std::string(ascii.begin(), ascii.end()); }

XRect ToX(const RECT& rect) { return XRect{rect.left, rect.top, rect.right, rect.bottom}; }
int Width(const XRect& rect) { return rect.right - rect.left; }
int Height(const XRect& rect) { return rect.bottom - rect.top; }

struct MediaCase {
    const char* name;
    const char* fileName;
    MediaRecipe recipe;
    std::u16string caption;
    std::u16string fieldLines;  // the information text before its path line
};

void PrintTo(const MediaCase& test, std::ostream* out) { *out << test.name; }

MediaCase TaggedAudio() {
    MediaCase test{"TaggedAudio", "quiet song.flac", AudioRecipe("flac", "flac", "s16", 44100, 2, 1.5), u"Quiet song",
                   u"AuthorName:Someone\r\nTitle:Quiet song\r\nDescription:Made for a test\r\nCopyright:Nobody\r\n"};
    test.recipe.tags = {{"title", "Quiet song"}, {"artist", "Someone"}, {"comment", "Made for a test"},
                      {"copyright", "Nobody"}};
    return test;
}

// Wider than the player's 280-pixel floor, so the video's own width sizes the window.
MediaCase UntaggedVideo() {
    MediaCase test{"UntaggedVideo", "clip.mp4", AudioRecipe("mp4", "aac", "", 44100, 2, 1.5), u"clip.mp4", u""};
    test.recipe.withVideo = true;
    test.recipe.videoWidth = 320;
    test.recipe.videoHeight = 240;
    return test;
}

int VideoWidthOf(const MediaRecipe& recipe) { return recipe.withVideo ? recipe.videoWidth : 0; }
int VideoHeightOf(const MediaRecipe& recipe) { return recipe.withVideo ? recipe.videoHeight : 0; }

class PlayerWindow : public XSessionTest {
protected:
    std::string Make(const char* fileName, const MediaRecipe& recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(fileName), recipe, &error)) << error;
        return scratch.File(fileName);
    }

    // Runs the player in this process. A player that has not quit after `limit` is closed,
    // and that counts as a failure. For files of a second or two, 10 s is well before the
    // stall rule (15 s without progress) could close a player that missed the end.
    int RunInProcess(InProcessPlayer& run, std::chrono::milliseconds limit) {
        session->UseAsDefaultDisplay();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        bool closedByTest = false;
        run.At(limit, [&] {
            closedByTest = true;
            PostMessageW(player.mainWindow, WM_CLOSE, 0, 0);
        });
        const int exitCode = run.Run();
        EXPECT_FALSE(closedByTest) << "the player did not quit by itself";
        return exitCode;
    }

    ScratchDirectory scratch;
};

// What the window system and the X server say about the running player's window.
struct WindowLook {
    std::u16string caption;
    std::u16string info;
    std::u16string position;
    std::string xCaption;
    RECT windowRect{};
    RECT clientRect{};
    RECT homeRect{};
    std::optional<XRect> xOuter;
    std::optional<XRect> xClient;
    int rowHeight = 0;
    int scrollBarWidth = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int captionHeight = 0;
};

WindowLook Look(XClient& x) {
    WindowLook look;
    look.caption = WindowText(player.mainWindow);
    look.info = WindowText(player.infoEdit);
    look.position = WindowText(player.positionEdit);
    GetWindowRect(player.mainWindow, &look.windowRect);
    GetClientRect(player.mainWindow, &look.clientRect);
    look.homeRect = player.homeRect;
    const uint32_t native = x.FindByPid(getpid());
    look.xCaption = x.Caption(native);
    look.xOuter = x.OuterRect(native);
    look.xClient = x.ClientRect(native);
    look.rowHeight = player.rowHeight;
    look.scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    look.frameWidth = GetSystemMetrics(SM_CXFRAME);
    look.frameHeight = GetSystemMetrics(SM_CYFRAME);
    look.captionHeight = GetSystemMetrics(SM_CYCAPTION);
    return look;
}

class PlayerWindowTable : public PlayerWindow, public ::testing::WithParamInterface<MediaCase> {};

TEST_P(PlayerWindowTable, ShowsCaptionAndInformationAtTheFormulaSizeAndPlaysToTheEnd) {
    const MediaCase& test = GetParam();
    const std::string path = Make(test.fileName, test.recipe);
    InProcessPlayer run({"lumora", path});
    WindowLook look;
    std::u16string laterPosition;
    run.At(500ms, [&] { look = Look(*client); });
    run.At(1000ms, [&] { laterPosition = WindowText(player.positionEdit); });
    EXPECT_EQ(RunInProcess(run, 10s), 0);

    EXPECT_EQ(look.caption, test.caption);
    EXPECT_EQ(look.xCaption, Narrow(test.caption));
    EXPECT_EQ(look.info, test.fieldLines + u"FilePath:" + Wide(path));
    EXPECT_GT(laterPosition, look.position) << "the position text advances";

    // The outer size that holds the video (at least 280 wide) above three rows.
    const int videoWidth = VideoWidthOf(test.recipe);
    const int videoHeight = VideoHeightOf(test.recipe);
    const int clientWidth = std::max(videoWidth, 280);
    const int clientHeight = videoHeight + 3 * look.rowHeight;
    const int outerWidth = clientWidth + look.scrollBarWidth + 2 * look.frameWidth;
    const int outerHeight = videoHeight + look.captionHeight + 2 * look.frameHeight + 3 * look.rowHeight;
    EXPECT_GT(look.rowHeight, 0);
    EXPECT_EQ(Width(ToX(look.windowRect)), outerWidth);
    EXPECT_EQ(Height(ToX(look.windowRect)), outerHeight);
    EXPECT_EQ(ToX(look.clientRect), (XRect{0, 0, clientWidth, clientHeight}));
    EXPECT_EQ(ToX(look.windowRect), ToX(look.homeRect)) << "the window is where the first move put it";
    ASSERT_TRUE(look.xOuter && look.xClient);
    EXPECT_EQ(*look.xOuter, ToX(look.windowRect)) << "the X server agrees, frame included";
    // The X window's client area also holds the seek bar at its right edge.
    EXPECT_EQ(Width(*look.xClient), clientWidth + look.scrollBarWidth);
    EXPECT_EQ(Height(*look.xClient), clientHeight);
}

TEST_P(PlayerWindowTable, RealProgramPlaysTheAmplifiedInputToTheEndAndExitsWithZero) {
    const MediaCase& test = GetParam();
    const std::string path = Make(test.fileName, test.recipe);
    DecodedAudio reference;
    std::string error;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    const std::string capture = scratch.File("played.raw");
    PlayerProcess lumora = PlayerProcess::Start(*session, {path}, capture);
    ASSERT_TRUE(lumora);
    const uint32_t window = lumora.WaitForWindow(*client);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(client->Caption(window), Narrow(test.caption));
    EXPECT_FALSE(client->IconSizes(window).empty()) << "the class icon reaches the window manager";
    // Closed by the end of the stream, well before the stall rule could close it.
    EXPECT_EQ(lumora.WaitForExit(10s), 0);

    const size_t frameBytes = DeviceFrameBytes(reference);
    const uint8_t silence = DeviceSilence(reference);
    const std::vector<uint8_t> played = SoundingPart(ReadBytes(capture), frameBytes, silence);
    const std::vector<uint8_t> expected = SoundingPart(AmplifiedReference(reference), frameBytes, silence);
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected) << "the device played the amplified input byte for byte";
}

// Longer than the stated duration plus the stall rule's 15 s, so a player whose position
// stops at the stated duration closes while the sound still plays.
TEST_F(PlayerWindow, AStreamThatOutlastsItsStatedDurationPlaysToItsEnd) {
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", 8000, 1, 17.0);
    recipe.statedSeconds = 1.0;
    const std::string path = Make("long.mka", recipe);
    DecodedAudio reference;
    std::string error;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    const std::string capture = scratch.File("played.raw");
    PlayerProcess lumora = PlayerProcess::Start(*session, {path}, capture);
    ASSERT_TRUE(lumora);
    ASSERT_NE(lumora.WaitForWindow(*client), 0u);
    EXPECT_EQ(lumora.WaitForExit(30s), 0);

    const size_t frameBytes = DeviceFrameBytes(reference);
    const uint8_t silence = DeviceSilence(reference);
    const std::vector<uint8_t> played = SoundingPart(ReadBytes(capture), frameBytes, silence);
    const std::vector<uint8_t> expected = SoundingPart(AmplifiedReference(reference), frameBytes, silence);
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected) << "the device played the whole stream, amplified";
}

// File names that the one-text command line cannot hold as they are: each reaches the
// player exactly, and a file named like a piece of it is never played instead.
TEST_F(PlayerWindow, EveryFileNameReachesThePlayerExactly) {
    struct Case {
        const char* name;
        std::string caption;  // what the window manager shows; empty: not compared
    };
    const Case cases[] = {
        {"a \"b\" c.wav", "a \"b\" c.wav"},
        {"\"c.wav", "\"c.wav"},
        {"\"both ends\".wav", "\"both ends\".wav"},
        // The bytes of the code unit that carries a quote inside the player.
        {"\xED\xB0\xA2 \".wav", ""},
    };
    // What the old splitting made of those names.
    for (const char* decoy : {"c.wav\"", "ends\".wav\"", ".wav\""}) {
        Make(decoy, AudioRecipe("wav", "pcm_s16le", "", 8000, 1, 3.0));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(c.name, AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5));
        DecodedAudio reference;
        std::string error;
        ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        const std::string capture = scratch.File("played.raw");
        PlayerProcess lumora = PlayerProcess::Start(*session, {path}, capture);
        ASSERT_TRUE(lumora);
        const uint32_t window = lumora.WaitForWindow(*client);
        ASSERT_NE(window, 0u);
        if (!c.caption.empty()) {
            EXPECT_EQ(client->Caption(window), c.caption);
        }
        EXPECT_EQ(lumora.WaitForExit(10s), 0);
        const size_t frameBytes = DeviceFrameBytes(reference);
        const uint8_t silence = DeviceSilence(reference);
        const std::vector<uint8_t> played = SoundingPart(ReadBytes(capture), frameBytes, silence);
        const std::vector<uint8_t> expected = SoundingPart(AmplifiedReference(reference), frameBytes, silence);
        EXPECT_TRUE(played == expected) << "played " << played.size() << " bytes, the named file has " << expected.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerWindowTable, ::testing::Values(TaggedAudio(), UntaggedVideo()),
                         [](const ::testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

// Paths the player cannot play: before it closes, the window shows the text after the last
// '/' as its caption and the bare path as its information.
struct UnplayableCase {
    const char* name;
    std::string (*path)(const ScratchDirectory& scratch);
    std::u16string caption;
};

void PrintTo(const UnplayableCase& test, std::ostream* out) { *out << test.name; }

class UnplayablePathTable : public PlayerWindow, public ::testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayablePathTable, ClosesAtOnceWithZeroAfterShowingTheFileNameAndPath) {
    const UnplayableCase& test = GetParam();
    const std::string text = "Plain text, no media.\n";
    ASSERT_TRUE(WriteBytes(scratch.File("notes.txt"), std::vector<uint8_t>(text.begin(), text.end())));
    const std::string path = test.path(scratch);
    InProcessPlayer run({"lumora", path});
    std::optional<std::u16string> caption;
    std::u16string info;
    run.WhenClosing([&] {
        caption = WindowText(player.mainWindow);
        info = WindowText(player.infoEdit);
    });
    // The stall rule never runs without a render, so a player that does not close by
    // itself would wait for ever.
    EXPECT_EQ(RunInProcess(run, 5s), 0);
    ASSERT_TRUE(caption) << "the window was shown";
    EXPECT_EQ(*caption, test.caption);
    EXPECT_EQ(info, Wide(path));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnplayablePathTable,
    ::testing::Values(
        UnplayableCase{"TextFile", [](const ScratchDirectory& s) { return s.File("notes.txt"); }, u"notes.txt"},
        UnplayableCase{"MissingFileWithoutSlash", [](const ScratchDirectory&) { return std::string("absent clip.ogg"); },
                       u"absent clip.ogg"},
        UnplayableCase{"DirectoryEndingInSlash", [](const ScratchDirectory& s) { return s.Path() + "/"; }, u""},
        UnplayableCase{"BackslashIsAFileNameCharacter",
                       [](const ScratchDirectory& s) { return s.File("live\\take 2.wav"); }, u"live\\take 2.wav"}),
    [](const ::testing::TestParamInfo<UnplayableCase>& info) { return std::string(info.param.name); });

// The layout on the real controls and the real video window: the window is given each
// client size through MoveWindow, and the window system's size message lays it out. The
// arithmetic has its own unit tests; these cases show that every control gets its own box in
// client coordinates and that the picture lands in its box, with the background beside it.
struct LayoutCase {
    const char* name;
    int width, height;
    bool hasVideo;
    int videoWidth, videoHeight;
    XRect video, info, duration, button, position;
};

XRect Box(int x, int y, int width, int height) { return XRect{x, y, x + width, y + height}; }

const LayoutCase kLayoutCases[] = {
    {"HeightLimitsTheVideo", 300, 200, true, 320, 240, Box(48, 0, 203, 152), Box(0, 152, 300, 32),
     Box(0, 184, 100, 16), Box(100, 184, 100, 16), Box(200, 184, 100, 16)},
    {"WideClientCentresTheVideo", 1000, 528, true, 640, 480, Box(180, 0, 640, 480), Box(0, 480, 1000, 32),
     Box(0, 512, 333, 16), Box(333, 512, 333, 16), Box(666, 512, 334, 16)},
    {"WithoutVideoThePositionTakesTheRemainder", 301, 48, false, 0, 0, XRect{}, Box(0, 0, 301, 32),
     Box(0, 32, 100, 16), Box(100, 32, 100, 16), Box(200, 32, 101, 16)},
};

struct PlacedWindow {
    RECT client{};
    XRect info, duration, button, position;
    bool pictureInPlace = false;
    std::vector<uint32_t> besidePicture;  // the middle of the bands left and right of it
};

XRect InClient(HWND control, const XRect& client) {
    RECT rect{};
    GetWindowRect(control, &rect);
    return XRect{rect.left - client.left, rect.top - client.top, rect.right - client.left, rect.bottom - client.top};
}

// Gives the main window the outer size whose client area is width x height.
void ResizeClient(int width, int height) {
    RECT outer{};
    GetWindowRect(player.mainWindow, &outer);
    MoveWindow(player.mainWindow, outer.left, outer.top,
               width + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME),
               height + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME), TRUE);
}

void ReadPicture(XClient& x, const XRect& origin, const LayoutCase& c, PlacedWindow* got) {
    const std::vector<uint32_t> pixels = x.CapturePixels(Box(origin.left, origin.top, c.width, c.height));
    if (pixels.empty()) return;
    auto pixel = [&](int px, int py) { return pixels[static_cast<size_t>(py) * c.width + px]; };
    const XRect& v = c.video;
    got->pictureInPlace = ReadQuadrantPattern(pixel, v.left, v.top, Width(v), Height(v)).coloursInPlace;
    const int middle = (v.top + v.bottom) / 2;
    got->besidePicture = {pixel(v.left / 2, middle), pixel((v.right + c.width) / 2, middle)};
}

TEST_F(PlayerWindow, LayoutPlacesTheRealControlsAndTheVideoForEachClientSize) {
    MediaRecipe recipe = UntaggedVideo().recipe;
    recipe.seconds = 4.0;
    recipe.videoQuadrants = true;
    InProcessPlayer run({"lumora", Make("clip.mp4", recipe)});
    std::vector<PlacedWindow> placed(std::size(kLayoutCases));
    auto at = 500ms;
    for (size_t i = 0; i < std::size(kLayoutCases); ++i, at += 400ms) {
        const LayoutCase& c = kLayoutCases[i];
        run.At(at, [&c] {
            player.rowHeight = 16;
            player.hasVideo = c.hasVideo;
            player.videoWidth = c.videoWidth;
            player.videoHeight = c.videoHeight;
            ResizeClient(c.width, c.height);
        });
        run.At(at + 300ms, [&, i] {
            PlacedWindow& got = placed[i];
            GetClientRect(player.mainWindow, &got.client);
            const XRect origin = client->ClientRect(client->FindByPid(getpid())).value_or(XRect{});
            got.info = InClient(player.infoEdit, origin);
            got.duration = InClient(player.durationEdit, origin);
            got.button = InClient(player.playButton, origin);
            got.position = InClient(player.positionEdit, origin);
            if (kLayoutCases[i].hasVideo) ReadPicture(*client, origin, kLayoutCases[i], &got);
        });
    }
    run.At(at, [] { PostMessageW(player.mainWindow, WM_CLOSE, 0, 0); });
    EXPECT_EQ(RunInProcess(run, 15s), 0);
    // The class background, the dark grey stock brush.
    constexpr uint32_t kDarkGrey = 0x404040;
    for (size_t i = 0; i < std::size(kLayoutCases); ++i) {
        const LayoutCase& c = kLayoutCases[i];
        const PlacedWindow& got = placed[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ToX(got.client), (XRect{0, 0, c.width, c.height})) << "the window took the client size";
        EXPECT_EQ(got.info, c.info);
        EXPECT_EQ(got.duration, c.duration);
        EXPECT_EQ(got.button, c.button);
        EXPECT_EQ(got.position, c.position);
        if (!c.hasVideo) continue;
        EXPECT_TRUE(got.pictureInPlace);
        EXPECT_EQ(got.besidePicture, (std::vector<uint32_t>{kDarkGrey, kDarkGrey}));
    }
}

// Screenshots of the real program while it plays, saved as test artifacts for a person to
// look at. Taken once the position text has moved on the screen, so the window has painted
// its playing state.
bool SavePng(const std::vector<uint32_t>& pixels, const XRect& area, const std::string& path) {
    QImage image(Width(area), Height(area), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, pixels[static_cast<size_t>(y) * image.width() + x]);
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return image.save(QString::fromStdString(path), "PNG");
}

TEST_P(PlayerWindowTable, ScreenshotWhilePlaying) {
    const MediaCase& test = GetParam();
    MediaRecipe recipe = test.recipe;
    recipe.seconds = 4.0;
    const std::string path = Make(test.fileName, recipe);
    PlayerProcess lumora = PlayerProcess::Start(*session, {path});
    const uint32_t window = lumora.WaitForWindow(*client);
    ASSERT_NE(window, 0u);
    XRect area{};
    std::vector<uint32_t> shot;
    int changes = 0;
    // The window manager may still be framing the window when it first shows; once it sits
    // still, the first change is its first paint and the later ones playback moving on: the
    // position text every tenth of a second, and the video's pictures.
    ASSERT_TRUE(WaitUntil([&] {
        const std::optional<XRect> outer = client->OuterRect(window);
        if (!outer) return false;
        std::vector<uint32_t> pixels = client->CapturePixels(*outer);
        if (!(*outer == area)) {
            area = *outer;
            changes = 0;
        } else if (pixels != shot) {
            ++changes;
        }
        shot = std::move(pixels);
        return changes >= 8;
    }, 5s)) << "the window shows playback moving on";
    const std::string file = std::string(LUMORA_ARTIFACT_DIR) + "/window_" + test.name + ".png";
    EXPECT_TRUE(SavePng(shot, area, file)) << file;
    EXPECT_EQ(lumora.WaitForExit(20s), 0);
}

// The dark strokes that the middle pixel row of a glyph's box crosses in the box's middle
// third, each as its darkest level (0 black to 765 white); dark means nearer to the row's
// darkest than to its lightest pixel, which is the background.
struct RowStrokes {
    std::vector<int> darkest;
    int background = 0;
};

RowStrokes StrokesAcrossTheMiddle(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<int> row;
    for (int x = width / 3; x < 2 * width / 3; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(height / 2) * width + x];
        row.push_back(static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)));
    }
    RowStrokes strokes;
    if (row.empty()) return strokes;
    strokes.background = *std::max_element(row.begin(), row.end());
    const int darkest = *std::min_element(row.begin(), row.end());
    bool inStroke = false;
    for (int level : row) {
        const bool dark = 2 * level < darkest + strokes.background;
        if (dark && !inStroke) strokes.darkest.push_back(level);
        if (dark) strokes.darkest.back() = std::min(strokes.darkest.back(), level);
        inStroke = dark;
    }
    return strokes;
}

RowStrokes ButtonGlyph(XClient& x) {
    RECT rect{};
    GetWindowRect(player.playButton, &rect);
    const XRect button = ToX(rect);
    return StrokesAcrossTheMiddle(x.CapturePixels(button), Width(button), Height(button));
}

// At the small row height of a desktop font the playing glyph "∥" must reach the screen as
// two equally dark bars, not blurred into one or into a dark and a faint bar, and the paused
// glyph "＞" as one stroke, not the box of a missing glyph.
TEST_F(PlayerWindow, ButtonGlyphsAreDrawnCrisply) {
    InProcessPlayer run({"lumora", Make("quiet song.flac", TaggedAudio().recipe)});
    RowStrokes playing;
    RowStrokes paused;
    run.At(500ms, [&] {
        playing = ButtonGlyph(*client);
        SendMessageW(player.mainWindow, WM_COMMAND, 5, reinterpret_cast<LPARAM>(player.playButton));
    });
    run.At(800ms, [&] {
        paused = ButtonGlyph(*client);
        PostMessageW(player.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(RunInProcess(run, 15s), 0);
    ASSERT_EQ(playing.darkest.size(), 2u);
    EXPECT_NEAR(playing.darkest[0], playing.darkest[1],
                (playing.background - std::min(playing.darkest[0], playing.darkest[1])) / 4);
    EXPECT_EQ(paused.darkest.size(), 1u);
}

}  // namespace
