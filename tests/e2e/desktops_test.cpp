// The real player on desktops set up as common ones are: a high-DPI screen (Xft.dpi 192), Qt
// asked to scale (QT_SCALE_FACTOR=2), two monitors of different heights with the primary one
// not listed first, and a session that asks Qt for Wayland. On each the window opens inside
// the primary monitor's work area with the video at its own size in screen pixels, and glides
// away from a covering window within that area; when that monitor goes, the window comes
// over to the one left. Without any X display the player says so
// and exits 0; a video larger than the screen leaves full screen for a window that fits, and
// on two monitors it fills the primary one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/player_process.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_watch.h"
#include "tests/support/x_client.h"
#include "tests/support/x_session_test.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 240;

int Width(const XRect& r) { return r.right - r.left; }
int Height(const XRect& r) { return r.bottom - r.top; }

XRect Intersection(const XRect& a, const XRect& b) {
    return XRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

std::string Describe(const XRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(Width(r)) + "x" +
           std::to_string(Height(r));
}

struct Desktop {
    const char* name;
    XSessionOptions options;
    // What the player's environment sets on such a desktop.
    std::vector<std::string> environment;
    // The primary monitor; empty for a desktop of one monitor.
    XRect primary;
};

void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.name; }

XSessionOptions HighDpi() {
    XSessionOptions options;
    options.dpi = 192;
    return options;
}

XSessionOptions TwoMonitorOptions() {
    XSessionOptions options;
    options.width = 3200;
    options.height = 1080;
    // The secondary is listed before the primary, and Xvfb lists its whole-screen monitor too.
    options.monitors = {"Side 1280/339x600/159+0+0", "*Main 1920/508x1080/286+1280+0"};
    return options;
}

const Desktop kDesktops[] = {
    {"HighDpi", HighDpi(), {}, {}},
    {"QtScaleFactor", {}, {"QT_SCALE_FACTOR=2"}, {}},
    {"HighDpiAndQtScaleFactor", HighDpi(), {"QT_SCALE_FACTOR=2", "QT_SCREEN_SCALE_FACTORS=1.5"}, {}},
    {"TwoMonitors", TwoMonitorOptions(), {}, {1280, 0, 3200, 1080}},
    {"WaylandAsked", {}, {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0"}, {}},
};

class Desktops : public XSessionTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override {
        const XSessionOptions& options = GetParam().options;
        if ((options.dpi > 0 || !options.monitors.empty()) && XSession::UsesExistingDisplay()) {
            GTEST_SKIP() << "needs a desktop with its own DPI or monitors, which only Xvfb gives";
        }
        StartSession(options);
        if (SetUpEnded()) return;
        MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 20.0);
        recipe.withVideo = true;
        recipe.videoQuadrants = true;
        recipe.videoWidth = kVideoWidth;
        recipe.videoHeight = kVideoHeight;
        std::string error;
        ASSERT_TRUE(WriteTestMedia(clip, recipe, &error)) << error;
        const XRect primary = GetParam().primary;
        workArea = Area(primary) > 0 ? Intersection(client->WorkArea(), primary) : client->WorkArea();
    }

    uint32_t Start(PlayerProcess* player) {
        *player = PlayerProcess::Start(*session, {clip}, "", GetParam().environment);
        return *player ? player->WaitForWindow(*client) : 0;
    }
    int Close(PlayerProcess* player, uint32_t window) {
        client->RequestClose(window);
        return player->WaitForExit(10s);
    }
    XRect Outer(uint32_t window) { return client->OuterRect(window).value_or(XRect{}); }
    XRect Settled(uint32_t window) { return SettledOuterRect(*client, window); }
    // The video's pictures fill the top of the client area at their own size, in screen pixels.
    bool VideoAtItsSize(uint32_t window) {
        return WaitUntil([&] {
            const std::optional<XRect> area = client->ClientRect(window);
            if (!area) return false;
            const XRect video{area->left, area->top, area->left + kVideoWidth, area->top + kVideoHeight};
            const std::vector<uint32_t> pixels = client->CapturePixels(video);
            if (pixels.empty()) return false;
            const auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kVideoWidth + x]; };
            return ReadQuadrantPattern(pixel, 0, 0, kVideoWidth, kVideoHeight).coloursInPlace;
        });
    }

    ScratchDirectory directory;
    const std::string clip = directory.File("clip.mp4");
    XRect workArea;
};

// The two-monitor desktop, a process's own, with a client on it and clips made for it.
class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        if (XSession::UsesExistingDisplay()) GTEST_SKIP() << "needs a desktop with its own monitors, which only Xvfb gives";
        session = XSession::Start(TwoMonitorOptions());
        ASSERT_TRUE(session) << XSession::LastError();
        client = XClient::Connect(session->Display());
        ASSERT_TRUE(client);
    }

    // A clip of sound and pictures of the size, in pictures of one colour or the default
    // pattern; empty, with the failure added, when it cannot be made.
    std::string Clip(const char* name, int width, int height, double seconds, bool solid) {
        const std::string clip = directory.File(name);
        MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, seconds);
        recipe.withVideo = true;
        recipe.videoSolid = solid;
        recipe.videoWidth = width;
        recipe.videoHeight = height;
        std::string error;
        if (WriteTestMedia(clip, recipe, &error)) return clip;
        ADD_FAILURE() << error;
        return "";
    }

    std::unique_ptr<XSession> session;
    std::unique_ptr<XClient> client;
    ScratchDirectory directory;
};

}  // namespace

TEST_P(Desktops, EveryStartOpensInsideThePrimaryWorkAreaWithTheVideoAtItsOwnSize) {
    // A window scaled by Qt, or placed on the whole screen's work area, lands outside in most
    // of these starts.
    for (int run = 0; run < 8; ++run) {
        PlayerProcess player;
        const uint32_t window = Start(&player);
        ASSERT_NE(window, 0u) << "run " << run;
        const XRect placed = Settled(window);
        EXPECT_TRUE(Inside(placed, workArea)) << "run " << run << ": " << Describe(placed) << " outside "
                                              << Describe(workArea);
        EXPECT_TRUE(VideoAtItsSize(window)) << "run " << run;
        EXPECT_EQ(Close(&player, window), 0);
    }
}

TEST_P(Desktops, GlidesAwayFromACoveringWindowWithinThePrimaryWorkArea) {
    PlayerProcess player;
    const uint32_t window = Start(&player);
    ASSERT_NE(window, 0u);
    const XRect held = Settled(window);
    const uint32_t other = client->CreateWindow(held, "Editor");
    ASSERT_NE(other, 0u);
    const XRect covering = Outer(other);
    ASSERT_TRUE(client->Activate(other));
    const Escape escape = WatchEscape(*client, window, held, covering, 15s);
    const XRect last = escape.seen.back();
    EXPECT_TRUE(escape.landed) << "still covered by " << Overlap(last, covering) << " of " << Area(last);
    EXPECT_TRUE(Inside(last, workArea)) << Describe(last) << " outside " << Describe(workArea);
    EXPECT_EQ(Close(&player, window), 0);
}

TEST_F(TwoMonitors, WhenThePrimaryIsUnpluggedTheWindowComesOverToTheMonitorLeft) {
    const std::string clip = Clip("clip.mp4", kVideoWidth, kVideoHeight, 30.0, false);
    ASSERT_FALSE(clip.empty());
    PlayerProcess player = PlayerProcess::Start(*session, {clip});
    ASSERT_TRUE(player);
    const uint32_t window = player.WaitForWindow(*client);
    ASSERT_NE(window, 0u);
    const XRect placed = SettledOuterRect(*client, window);
    ASSERT_GE(placed.left, 1280) << "opens on the primary: " << Describe(placed);

    // The primary monitor goes and the screen shrinks to the one left, as when it is unplugged.
    // Xvfb resizes its screen but reports a failure for its output, so only the result counts.
    ChildOptions tools;
    tools.environment = {session->DisplayVariable()};
    ASSERT_EQ(RunCommand({"xrandr", "--delmonitor", "Main"}, tools), 0);
    RunCommand({"xrandr", "--fb", "1280x600"}, tools);
    const XRect left{0, 0, 1280, 600};
    ASSERT_TRUE(WaitUntil([&] { return client->Screen() == left; })) << Describe(client->Screen());
    // A window manager keeps a corner of the window on the screen; the player brings all of it.
    EXPECT_TRUE(WaitUntil([&] { return Inside(client->OuterRect(window).value_or(XRect{}), client->WorkArea()); }))
        << Describe(client->OuterRect(window).value_or(XRect{})) << " outside " << Describe(client->WorkArea());
    const XRect inside = SettledOuterRect(*client, window);
    EXPECT_TRUE(Inside(inside, left)) << Describe(inside);
    EXPECT_EQ(Width(inside), Width(placed));
    EXPECT_EQ(Height(inside), Height(placed));
    client->RequestClose(window);
    EXPECT_EQ(player.WaitForExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Common, Desktops, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

namespace {

struct Displayless {
    const char* name;
    ChildOptions options;
};

ChildOptions WithoutDisplay(std::vector<std::string> environment) {
    ChildOptions options;
    options.environment = std::move(environment);
    options.removedEnvironment = {"DISPLAY"};
    return options;
}

const Displayless kDisplayless[] = {
    {"WaylandOnly", WithoutDisplay({"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-0"})},
    {"NoDesktop", WithoutDisplay({})},
    {"UnreachableDisplay", WithoutDisplay({"DISPLAY=:4095"})},
};

void PrintTo(const Displayless& session, std::ostream* out) { *out << session.name; }

class NoXDisplay : public ::testing::TestWithParam<Displayless> {};

}  // namespace

TEST_P(NoXDisplay, SaysSoInOneLineAndExitsZero) {
    ScratchDirectory directory;
    ChildOptions options = GetParam().options;
    options.outputPath = directory.File("output.txt");
    options.environment.push_back("SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(RunCommand({LumoraBinary(), directory.File("any.ogg")}, options), 0);
    std::ifstream output(options.outputPath);
    const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("X display"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Sessions, NoXDisplay, ::testing::ValuesIn(kDisplayless),
                         [](const ::testing::TestParamInfo<Displayless>& info) { return std::string(info.param.name); });

namespace {

struct OversizedVideo {
    const char* name;
    int width;
    int height;
    // xdotool's name of the key that leaves full screen.
    const char* key;
};

// On a 640 x 480 screen, with the scroll bar, the frame and three text rows around the video.
const OversizedVideo kOversized[] = {
    {"WiderLeftWithEscape", 704, 96, "Escape"},
    {"WiderLeftWithAltEnter", 704, 96, "alt+Return"},
    {"TallerLeftWithEscape", 320, 448, "Escape"},
};

void PrintTo(const OversizedVideo& video, std::ostream* out) { *out << video.name; }

class LeavingFullScreen : public ::testing::TestWithParam<OversizedVideo> {};

}  // namespace

TEST_P(LeavingFullScreen, CutsTheWindowToTheWorkAreaAtItsTopLeft) {
    XSessionOptions small;
    small.width = 640;
    small.height = 480;
    const std::unique_ptr<XSession> session = XSession::Start(small);
    ASSERT_TRUE(session) << XSession::LastError();
    const std::unique_ptr<XClient> client = XClient::Connect(session->Display());
    ASSERT_TRUE(client);
    ScratchDirectory directory;
    const std::string clip = directory.File("large.mp4");
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 20.0);
    recipe.withVideo = true;
    recipe.videoWidth = GetParam().width;
    recipe.videoHeight = GetParam().height;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(clip, recipe, &error)) << error;

    PlayerProcess player = PlayerProcess::Start(*session, {clip});
    ASSERT_TRUE(player);
    const XRect screen = client->Screen();
    uint32_t full = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            full = client->ActiveWindow();
            return full != 0 && client->OuterRect(full).value_or(XRect{}) == screen;
        },
        10s))
        << "the video does not open in full screen";
    const uint32_t window = WaitForMainWindow(*client, "large.mp4", full);
    ASSERT_NE(window, 0u) << "no main window";
    const XRect home = client->OuterRect(window).value_or(XRect{});
    const XRect area = client->WorkArea();
    ASSERT_TRUE(Width(home) > Width(area) || Height(home) > Height(area)) << Describe(home);

    // The keys go to the full-screen video, whatever the window manager did when the main
    // window appeared beside it.
    ASSERT_TRUE(client->Activate(full));
    ASSERT_TRUE(RunXdotool(*session, {"key", GetParam().key}));
    const XRect fitted{area.left, area.top, area.left + std::min(Width(home), Width(area)),
                       area.top + std::min(Height(home), Height(area))};
    EXPECT_TRUE(WaitUntil([&] { return !client->IsViewable(full); })) << "still in full screen";
    EXPECT_TRUE(WaitUntil([&] { return client->OuterRect(window).value_or(XRect{}) == fitted; }))
        << Describe(client->OuterRect(window).value_or(XRect{})) << " instead of " << Describe(fitted);
    // It stays there: neither the escape nor the grow-back takes it out again.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(client->OuterRect(window).value_or(XRect{}) == fitted) << "moved after leaving full screen";
        std::this_thread::sleep_for(20ms);
    }
    client->RequestClose(window);
    EXPECT_EQ(player.WaitForExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(LargerThanTheScreen, LeavingFullScreen, ::testing::ValuesIn(kOversized),
                         [](const ::testing::TestParamInfo<OversizedVideo>& info) { return std::string(info.param.name); });

TEST_F(TwoMonitors, AVideoLargerThanThePrimaryFillsItAndLeavesFullScreenInsideItsWorkArea) {
    const std::string clip = Clip("4k.mp4", 3840, 2160, 20.0, true);
    ASSERT_FALSE(clip.empty());
    const XRect primary{1280, 0, 3200, 1080};

    PlayerProcess player = PlayerProcess::Start(*session, {clip});
    ASSERT_TRUE(player);
    uint32_t full = 0;
    // Across both monitors, or on the smaller one at the left, before the fix.
    ASSERT_TRUE(WaitUntil(
        [&] {
            full = client->ActiveWindow();
            return full != 0 && client->IsFullScreen(full) && client->OuterRect(full).value_or(XRect{}) == primary;
        },
        10s))
        << "the video is not in full screen on the primary monitor: "
        << Describe(full != 0 ? client->OuterRect(full).value_or(XRect{}) : XRect{});
    const uint32_t window = WaitForMainWindow(*client, "4k.mp4", full);
    ASSERT_NE(window, 0u) << "no main window";
    // Larger than the work area, it starts at the primary's edge, not at screen 0.
    const XRect placed = client->OuterRect(window).value_or(XRect{});
    EXPECT_EQ(placed.left, primary.left) << Describe(placed);
    EXPECT_EQ(placed.top, primary.top) << Describe(placed);

    ASSERT_TRUE(client->Activate(full));
    ASSERT_TRUE(RunXdotool(*session, {"key", "Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !client->IsViewable(full); })) << "still in full screen";
    const XRect workArea = Intersection(client->WorkArea(), primary);
    EXPECT_TRUE(WaitUntil([&] { return Inside(client->OuterRect(window).value_or(XRect{}), workArea); }))
        << Describe(client->OuterRect(window).value_or(XRect{})) << " outside " << Describe(workArea);
    client->RequestClose(window);
    EXPECT_EQ(player.WaitForExit(10s), 0);
}
