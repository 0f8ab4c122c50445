#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/placement.h"
#include "app/player_state.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

// A graph that offers no video window: the start options act on the window alone.
class GraphWithoutVideo final : public IGraphBuilder {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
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
};

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        player.rowHeight = 16;
        player.videoWidth = 0;
        player.videoHeight = 0;
        player.hasVideo = false;
        player.isSmall = false;
        player.videoWindow = nullptr;
        player.graph = &graph;
        mainWindow = desktop.AddWindow({0, 0, 280, 120}, false);
        player.mainWindow = nullptr;  // still unset while the creation handler runs
    }
    void TearDown() override { player.graph = nullptr; }

    ScriptedDesktop desktop;
    GraphWithoutVideo graph;
    HWND mainWindow = nullptr;
};

}  // namespace

TEST_F(Placement, OuterSizeHoldsTheVideoAboveThreeRows) {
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
    std::vector<int> draws = {100, 100, 600, 100, 650, 300};
    for (int i = 3; i < 100; ++i) {
        draws.push_back(0);
        draws.push_back(0);
    }
    desktop.Script(draws);
    SearchPlacement(desktop.workArea);
    EXPECT_EQ(player.targetRect, (RECT{600, 100, 898, 178}));
}

TEST_F(Placement, DimensionsThatDoNotFitOrFitExactlyDrawNothing) {
    struct Case {
        const char* name;
        RECT workArea;
        std::vector<int> draws;
        RECT expected;
    };
    const Case cases[] = {
        {"too narrow: screen x 0", {50, 10, 250, 810}, {7}, {0, 17, 298, 95}},
        {"too low: screen y 0", {30, 40, 1030, 100}, {7}, {37, 0, 335, 78}},
        {"exactly as wide: the area's left edge", {40, 10, 338, 810}, {7}, {40, 17, 338, 95}},
        {"exactly as high: the area's top edge", {0, 60, 1000, 138}, {7}, {7, 60, 305, 138}},
    };
    for (const Case& c : cases) {
        desktop.Script(c.draws);
        const int before = desktop.DrawsTaken();
        SearchPlacement(c.workArea);
        EXPECT_EQ(player.targetRect, c.expected) << c.name;
        EXPECT_EQ(desktop.DrawsTaken() - before, 1) << c.name;
    }
}

TEST_F(Placement, SmallOptionShrinksTheHomeRectangle) {
    struct Case {
        const char* name;
        int32_t videoWidth, videoHeight;
        RECT workArea;
        RECT expectedHome;
    };
    const Case cases[] = {
        // 298 x 78 at (100, 100): 93 off each side, the height unchanged.
        {"audio only", 0, 0, {0, 0, 1000, 800}, {193, 100, 305, 178}},
        // 658 x 558: 213 off each side, 160 off top and bottom.
        {"640 x 480", 640, 480, {0, 0, 1920, 1080}, {313, 260, 545, 498}},
        // Wider than the work area: placed at 0, shrunk, then shifted left into it.
        {"wider than the work area", 2000, 100, {0, 0, 1000, 800}, {314, 133, 1000, 245}},
    };
    for (const Case& c : cases) {
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        player.argList = ArgList();
        SplitCommandLine(u"lumora -s /music/file.wav", &player.argList);
        desktop.workArea = c.workArea;
        desktop.Script({100, 100});
        PlaceWindow(mainWindow);
        EXPECT_EQ(player.homeRect, c.expectedHome) << c.name;
        EXPECT_EQ(player.targetRect, c.expectedHome) << c.name;
        EXPECT_EQ(player.probeRect, c.expectedHome) << c.name;
        EXPECT_EQ(desktop.Window(mainWindow).rect, c.expectedHome) << c.name;
        EXPECT_TRUE(player.isSmall);
        player.isSmall = false;
    }
}

TEST_F(Placement, OptionsRepeatAndUnknownOnesAreIgnored) {
    player.argList = ArgList();
    SplitCommandLine(u"lumora -x - s -s -sneaky /music/file.wav", &player.argList);
    desktop.Script({100, 100});
    PlaceWindow(mainWindow);
    // Two shrinks of 93 on each side: "-s" and "-sneaky"; "-x", "-" and "s" do nothing.
    EXPECT_EQ(player.homeRect, (RECT{286, 100, 212, 178}));
}
