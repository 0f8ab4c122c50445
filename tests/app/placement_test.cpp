/*
 * Drives the search for a window position, the start options and the attachment of the video
 * window against a scripted desktop, and compares exact rectangles and call sequences. A test sets
 * the video size and the work area, scripts the random draws, calls SearchPlacement or PlaceWindow
 * and reads the result from the global player. The graph hands out a video window that logs its
 * calls, which makes their order checkable. Since player outlives each test, the fixture resets
 * its fields before a test and drops its pointers afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/placement.h"
#include "app/player_state.h"
#include "platform/win32/base/styles.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

// Writes down what the placement asks of the video window, in order.
class RecordingVideoWindow final : public IVideoWindow {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT put_WindowStyle(LONG style) override { return Note("style " + std::to_string(style)); }
    HRESULT put_AutoShow(LONG autoShow) override { return Note("auto show " + std::to_string(autoShow)); }
    HRESULT put_Visible(LONG visible) override { return Note("visible " + std::to_string(visible)); }
    HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }
    // Logs whether the handle matches rather than its value, so that the expected lists can be
    // fixed words.
    HRESULT put_Owner(OAHWND owner) override { return Note(owner == expectedOwner ? "owner" : "another owner"); }
    HRESULT put_MessageDrain(OAHWND drain) override { return Note(drain == expectedOwner ? "drain" : "another drain"); }
    HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_FullScreenMode(LONG*) override { return E_NOTIMPL; }
    HRESULT put_FullScreenMode(LONG mode) override { return Note("full screen " + std::to_string(mode)); }

    OAHWND expectedOwner = 0;
    std::vector<std::string> calls;

private:
    // Reports success for each logged call, so that a caller that stops at a failure still runs
    // through its whole sequence.
    HRESULT Note(const std::string& call) {
        calls.push_back(call);
        return S_OK;
    }
};

// A graph that answers only IVideoWindow, and only when it has one.
class TestGraph final : public IGraphBuilder {
public:
    // The pointer goes out without a counted reference, because the test keeps the object on its
    // stack. With videoWindow null, even the right interface id gets E_NOINTERFACE.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IVideoWindow ? videoWindow : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }

    IVideoWindow* videoWindow = nullptr;
};

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        player.rowHeight = 16;
        player.videoWidth = 0;
        player.videoHeight = 0;
        player.hasVideo = false;
        player.isSmall = false;
        player.isMuted = false;
        player.videoWindow = nullptr;
        player.graph = &graph;
        // Added hidden, as it must not count as cover: the "too narrow" case below ends at (0,
        // 17), on top of this window, and still expects a single draw.
        mainWindow = desktop.AddWindow({0, 0, 280, 120}, false);
        player.mainWindow = nullptr;  // still unset while the creation handler runs
    }
    // player is global while the graph is a member of this fixture and the video window a local of
    // one test, so neither pointer may stay behind.
    void TearDown() override {
        player.graph = nullptr;
        player.videoWindow = nullptr;
    }
    void StartWith(const char16_t* commandLine) {
        // Starts from an empty list, since some tests call this once per case and must not see the
        // arguments of the case before.
        player.argList = ArgList();
        SplitCommandLine(commandLine, &player.argList);
    }

    // As a member it is installed before SetUp runs and removed after TearDown, so the window
    // calls of a whole test go to it.
    ScriptedDesktop desktop;
    TestGraph graph;
    HWND mainWindow = nullptr;
};

}  // namespace

TEST_F(Placement, OuterSizeHoldsTheVideoAboveThreeRows) {
    // Without a video the width counts as 280 and the height as 0. The 2 is a frame of 1 on both
    // sides, the 10 a frame of 5 above and below, the 20 the caption and the 48 three rows of 16.
    EXPECT_EQ(OuterWidth(), 280 + 16 + 2);
    EXPECT_EQ(OuterHeight(), 0 + 20 + 10 + 48);
    player.videoWidth = 640;
    player.videoHeight = 480;
    EXPECT_EQ(OuterWidth(), 640 + 16 + 2);
    EXPECT_EQ(OuterHeight(), 480 + 20 + 10 + 48);
}

TEST_F(Placement, FirstUncoveredCandidateIsTakenAfterOneXAndOneY) {
    desktop.Script({30000, 200});
    SearchPlacement(desktop.workArea);
    // 30000 mod (1000 - 298) = 516.
    EXPECT_EQ(player.targetRect, (RECT{516, 200, 814, 278}));
    EXPECT_EQ(desktop.DrawsTaken(), 2);
    EXPECT_EQ(desktop.MeasuresTaken(), 1);
}

TEST_F(Placement, BackgroundWindowMakesAllHundredCandidatesCountAndTheFirstOfEqualsWins) {
    // This window fills the work area, so each candidate is covered by its full 298 × 78 and no
    // early end of the search is possible. With equal covers the first draw pair, (10, 20), has to
    // stay.
    desktop.AddWindow(desktop.workArea);
    std::vector<int> draws;
    for (int i = 0; i < 100; ++i) {
        draws.push_back(10 + i);
        draws.push_back(20 + i);
    }
    desktop.Script(draws);
    SearchPlacement(desktop.workArea);
    EXPECT_EQ(desktop.MeasuresTaken(), 100);
    EXPECT_EQ(desktop.DrawsLeft(), 0u);
    EXPECT_EQ(player.targetRect, (RECT{10, 20, 308, 98}));
}

TEST_F(Placement, LeastCoveredCandidateWinsAndTiesKeepTheEarlierOne) {
    desktop.AddWindow(desktop.workArea);
    desktop.AddWindow({0, 0, 500, 800});
    // At x 100 the candidate lies under both windows and is covered twice. At 600 and 650 it is
    // clear of the left one, so these two tie and the earlier wins. The (0, 0) pairs that fill up
    // the hundred are covered twice again.
    std::vector<int> draws = {100, 100, 600, 100, 650, 300};
    for (int i = 3; i < 100; ++i) {
        draws.push_back(0);
        draws.push_back(0);
    }
    desktop.Script(draws);
    SearchPlacement(desktop.workArea);
    EXPECT_EQ(player.targetRect, (RECT{600, 100, 898, 178}));
}

TEST_F(Placement, CoversBeyondThirtyTwoBitsStillCompare) {
    // A 50000 x 50000 window under a background and a band: every candidate measures at
    // least 2.5e9, above what 32 bits hold.
    player.videoWidth = 50000 - 18;
    // 18 and 78 are what the frame, caption and rows add, so the outer size is exactly 50000 ×
    // 50000.
    player.videoHeight = 50000 - 78;
    const RECT workArea = {0, 0, 200000, 200000};
    desktop.AddWindow(workArea);
    desktop.AddWindow({0, 0, 200000, 50000});
    // At (0, 0) background and band each cover 2.5e9, together 5e9. At (0, 30000) the band reaches
    // 20000 rows into the window and adds 1e9, which makes 3.5e9. Cut to 32 unsigned bits, 5e9
    // would become 705032704 and the wrong candidate would win.
    std::vector<int> draws = {0, 0, 0, 30000};
    for (int i = 2; i < 100; ++i) {
        draws.push_back(0);
        draws.push_back(0);
    }
    desktop.Script(draws);
    player.targetRect = {};
    SearchPlacement(workArea);
    EXPECT_EQ(player.targetRect, (RECT{0, 30000, 50000, 80000})) << "covered 3.5e9, the least";
}

TEST_F(Placement, DimensionsThatDoNotFitOrFitExactlyDrawNothing) {
    struct Case {
        const char* name;
        RECT workArea;
        std::vector<int> draws;
        RECT expected;
    };
    // The window measures 298 × 78. In a dimension that does not fit it starts at the screen's
    // edge, in one that fits exactly at the work area's edge, and neither takes a draw: with no
    // room left over, a remainder by 0 would be undefined. The single 7 therefore goes to the
    // other dimension, as in y = 10 + 7 = 17.
    const Case cases[] = {
        {"too narrow: screen x 0", {50, 10, 250, 810}, {7}, {0, 17, 298, 95}},
        {"too low: screen y 0", {30, 40, 1030, 100}, {7}, {37, 0, 335, 78}},
        {"exactly as wide: the area's left edge", {40, 10, 338, 810}, {7}, {40, 17, 338, 95}},
        {"exactly as high: the area's top edge", {0, 60, 1000, 138}, {7}, {7, 60, 305, 138}},
    };
    for (const Case& c : cases) {
        desktop.Script(c.draws);
        // Taken after Script and compared as a difference, so that draws of earlier cases do not
        // enter the count.
        const int before = desktop.DrawsTaken();
        SearchPlacement(c.workArea);
        EXPECT_EQ(player.targetRect, c.expected) << c.name;
        EXPECT_EQ(desktop.DrawsTaken() - before, 1) << c.name;
    }
}

TEST_F(Placement, DimensionsThatDoNotFitStartAtTheEdgeOfTheWorkAreasMonitor) {
    struct Case {
        const char* name;
        std::vector<MONITORINFO> monitors;
        RECT workArea;
        RECT expected;
    };
    const auto monitor = [](RECT bounds, RECT work, DWORD flags) {
        return MONITORINFO{sizeof(MONITORINFO), bounds, work, flags};
    };
    // The start is the edge of the monitor's bounds, not of its work area: in the second case the
    // panel ends at 1110 but the window starts at 1080. The other monitor is listed first, so
    // taking the first entry would give 0 for the left edge or the top.
    const Case cases[] = {
        {"the primary right of a smaller monitor",
         {monitor({0, 0, 1280, 600}, {0, 0, 1280, 600}, 0),
          monitor({1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}, MONITORINFOF_PRIMARY)},
         {1280, 0, 3200, 1080},
         {1280, 0, 1280 + 3858, 2238}},
        {"the primary below another, with a panel on top",
         {monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0),
          monitor({0, 1080, 1920, 2160}, {0, 1110, 1920, 2160}, MONITORINFOF_PRIMARY)},
         {0, 1110, 1920, 2160},
         {0, 1080, 3858, 1080 + 2238}},
    };
    // Makes the outer size 3858 × 2238, too large for these monitors in both directions, so the
    // empty script is enough.
    player.videoWidth = 3840;
    player.videoHeight = 2160;
    for (const Case& c : cases) {
        desktop.monitors = c.monitors;
        desktop.Script({});
        const int before = desktop.DrawsTaken();
        SearchPlacement(c.workArea);
        EXPECT_EQ(player.targetRect, c.expected) << c.name;
        EXPECT_EQ(desktop.DrawsTaken(), before) << c.name;
    }
}

TEST_F(Placement, SmallOptionShrinksTheHomeRectangle) {
    struct Case {
        const char* name;
        int32_t videoWidth, videoHeight;
        RECT workArea;
        RECT expectedHome;
    };
    // The amounts are a third of the video's size, rounded down: 280 / 3 = 93, 640 / 3 = 213, 480
    // / 3 = 160. In the third case 2018 wide less 2 × 666 leaves 666 to 1352, and a shift of 352
    // brings the right edge to 1000. In the fourth, 500 to 1078 moves up by 278.
    const Case cases[] = {
        // 298 x 78 at (100, 100): 93 off each side, the height unchanged.
        {"audio only", 0, 0, {0, 0, 1000, 800}, {193, 100, 305, 178}},
        // 658 x 558: 213 off each side, 160 off top and bottom.
        {"640 x 480", 640, 480, {0, 0, 1920, 1080}, {313, 260, 545, 498}},
        // Wider than the work area: placed at 0, shrunk, then shifted left into it.
        {"wider than the work area", 2000, 100, {0, 0, 1000, 800}, {314, 133, 1000, 245}},
        // Taller: placed at y 0, shrunk, then shifted up by the excess below.
        {"taller than the work area", 0, 1500, {0, 0, 1000, 800}, {193, 222, 305, 800}},
    };
    for (const Case& c : cases) {
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        StartWith(u"lumora -s /music/file.wav");
        desktop.workArea = c.workArea;
        desktop.Script({100, 100});
        // The handle is passed in because player.mainWindow is still null here. The three stored
        // rectangles and the window itself must agree after the shrink.
        PlaceWindow(mainWindow);
        EXPECT_EQ(player.homeRect, c.expectedHome) << c.name;
        EXPECT_EQ(player.targetRect, c.expectedHome) << c.name;
        EXPECT_EQ(player.probeRect, c.expectedHome) << c.name;
        EXPECT_EQ(desktop.Window(mainWindow).rect, c.expectedHome) << c.name;
        EXPECT_TRUE(player.isSmall);
        // Back to the state SetUp gives, since the cases share one player and each has to begin
        // unshrunk.
        player.isSmall = false;
    }
}

TEST_F(Placement, OptionsActInOrderAndOnlyWhereTheyAreOptions) {
    struct Case {
        const char16_t* commandLine;
        RECT expectedHome;
        bool muted;
    };
    // The draws (100, 100) put the full window at {100, 100, 398, 178}, so a left edge of 193
    // shows that the shrink took place and 100 that it did not.
    const Case cases[] = {
        // One shrink of 93 on each side: the first "-s" shrinks, "-sneaky" acts as a later
        // "-s" and changes nothing, as do "-x", "-", "s" and "-S".
        {u"lumora -x - s -S -s -sneaky /music/file.wav", {193, 100, 305, 178}, false},
        {u"lumora -s -s /music/file.wav", {193, 100, 305, 178}, false},
        // The caption after "-t" is not examined as an option.
        {u"lumora -t -s /music/file.wav", {100, 100, 398, 178}, false},
        // "-t" before the media path takes the path as its caption and the options end.
        {u"lumora -s -m -t /music/file.wav", {193, 100, 305, 178}, true},
        {u"lumora /music/-s", {100, 100, 398, 178}, false},
    };
    for (const Case& c : cases) {
        StartWith(c.commandLine);
        player.isMuted = false;
        player.isSmall = false;
        desktop.Script({100, 100});
        PlaceWindow(mainWindow);
        EXPECT_EQ(player.homeRect, c.expectedHome);
        EXPECT_EQ(desktop.Window(mainWindow).rect, c.expectedHome) << "the window shows the home rectangle";
        EXPECT_EQ(player.isMuted, c.muted);
    }
}

TEST_F(Placement, VideoWindowIsAttachedShownAndMadeFullScreenWhenTheWindowDoesNotFit) {
    const std::string style = std::to_string(static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS));
    // The order is part of the expectation: owner, drain and style are set before the window is
    // made visible.
    const std::vector<std::string> attach = {"owner", "drain", "style " + style, "auto show 0"};
    constexpr RECT kArea = {0, 0, 1000, 800};
    struct Case {
        const char* name;
        int32_t videoWidth, videoHeight;
        RECT workArea;
        const char16_t* commandLine;
        std::vector<std::string> afterAttach;
        bool attached;
    };
    // The outer size decides, not the video's: 300 × 800 would fit the area, but 78 more in height
    // do not. With -s, 1018 loses 333 on both sides and fits, so full screen is judged after the
    // shrink. Audio alone in a 200 wide area goes full screen without any attachment.
    const Case cases[] = {
        {"video that fits", 640, 480, kArea, u"lumora /v.mp4", {"visible -1"}, true},
        {"video wider than the work area", 2000, 100, kArea, u"lumora /v.mp4", {"visible -1", "full screen -1"}, true},
        {"video taller than the work area", 300, 800, kArea, u"lumora /v.mp4", {"visible -1", "full screen -1"}, true},
        {"too wide, but fitting after -s", 1000, 100, kArea, u"lumora -s /v.mp4", {"visible -1"}, true},
        {"audio only that fits", 0, 0, kArea, u"lumora /a.wav", {}, false},
        {"audio only, wider than the work area", 0, 0, {0, 0, 200, 800}, u"lumora /a.wav", {"full screen -1"}, false},
    };
    for (const Case& c : cases) {
        // A new recorder for each case starts with an empty log.
        RecordingVideoWindow videoWindow;
        videoWindow.expectedOwner = reinterpret_cast<OAHWND>(mainWindow);
        graph.videoWindow = &videoWindow;
        player.hasVideo = false;
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        desktop.workArea = c.workArea;
        StartWith(c.commandLine);
        desktop.Script({100, 100});
        PlaceWindow(mainWindow);
        std::vector<std::string> expected = c.attached ? attach : std::vector<std::string>{};
        expected.insert(expected.end(), c.afterAttach.begin(), c.afterAttach.end());
        EXPECT_EQ(videoWindow.calls, expected) << c.name;
        EXPECT_EQ(player.hasVideo, c.attached) << c.name;
        // The interface is kept for audio alone too; hasVideo tells whether it was attached.
        EXPECT_EQ(player.videoWindow, &videoWindow) << c.name;
        player.isSmall = false;
    }
}
