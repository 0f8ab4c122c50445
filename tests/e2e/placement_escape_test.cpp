// The real player on a private desktop with openbox: where it opens beside other windows, how
// it glides away from a window put over it, and what its start options do to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/player_process.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_watch.h"
#include "tests/support/x_client.h"
#include "tests/support/x_session_test.h"

using namespace std::chrono_literals;

namespace {

class PlacementEscape : public XSessionTest {
protected:
    void SetUp() override {
        XSessionTest::SetUp();
        if (SetUpEnded()) return;
        std::string error;
        ASSERT_TRUE(WriteTestMedia(song, AudioRecipe("wav", "pcm_s16le", "s16", 8000, 1, 20.0), &error)) << error;
    }

    // Starts the player; its window, managed and viewable, or 0.
    uint32_t Start(PlayerProcess* player, const std::vector<std::string>& arguments) {
        *player = PlayerProcess::Start(*session, arguments);
        return *player ? player->WaitForWindow(*client) : 0;
    }
    // Asks the player to close and waits for its exit code.
    int Close(PlayerProcess* player, uint32_t window) {
        client->RequestClose(window);
        return player->WaitForExit(10s);
    }
    XRect Outer(uint32_t window) { return client->OuterRect(window).value_or(XRect{}); }
    XRect Settled(uint32_t window) { return SettledOuterRect(*client, window); }

    ScratchDirectory directory;
    const std::string song = directory.File("song.wav");
};

}  // namespace

TEST_F(PlacementEscape, OpensWhereTheWindowAlreadyThereDoesNotCoverIt) {
    // All but a strip 498 pixels wide at the right: a window about 300 wide fits there from
    // one candidate x in five, so a random spot would overlap in four runs out of five,
    // while all 100 candidates miss it about twice in ten billion runs.
    const uint32_t other = client->CreateWindow({1, 20, 781, 1019}, "Editor");
    ASSERT_NE(other, 0u);
    const XRect covered = Outer(other);
    ASSERT_EQ(covered.right, 782);
    const XRect workArea = client->WorkArea();
    for (int run = 0; run < 3; ++run) {
        PlayerProcess player;
        const uint32_t window = Start(&player, {song});
        ASSERT_NE(window, 0u) << "run " << run;
        const XRect placed = Settled(window);
        EXPECT_EQ(Overlap(placed, covered), 0) << "run " << run << ": at " << placed.left << ", " << placed.top;
        EXPECT_TRUE(Inside(placed, workArea)) << "run " << run;
        EXPECT_EQ(Close(&player, window), 0);
    }
}

TEST_F(PlacementEscape, StaysWhileActiveAndGlidesAwayOnceCoveredInTheBackground) {
    PlayerProcess player;
    const uint32_t window = Start(&player, {song});
    ASSERT_NE(window, 0u);
    // A new window takes the focus, and the player may start to move before it has it back:
    // cover it with a wide margin, so that it stays covered through the first steps.
    const XRect start = Outer(window);
    const XRect screen = client->Screen();
    const uint32_t wide = client->CreateWindow({std::max(start.left - 400, screen.left + 1),
                                                std::max(start.top - 400, screen.top + 20),
                                                std::min(start.right + 400, screen.right - 1),
                                                std::min(start.bottom + 400, screen.bottom - 5)},
                                               "Browser");
    ASSERT_NE(wide, 0u);
    ASSERT_TRUE(client->Activate(window));
    const XRect held = Settled(window);
    ASSERT_EQ(Overlap(held, Outer(wide)), Area(held));

    // Active and covered: over more than a whole glide nothing moves.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(Outer(window) == held) << "moved while active";
        std::this_thread::sleep_for(20ms);
    }

    // The user opens another window right over the player and works there.
    client->Destroy(wide);
    const uint32_t other = client->CreateWindow(held, "Editor");
    ASSERT_NE(other, 0u);
    const XRect covering = Outer(other);
    const int64_t coveredAtFirst = Overlap(held, covering);
    ASSERT_TRUE(client->Activate(other));
    const Escape escape = WatchEscape(*client, window, held, covering, 12s);
    const XRect last = escape.seen.back();
    EXPECT_TRUE(escape.landed) << "still covered by " << Overlap(last, covering) << " of " << Area(last);
    EXPECT_LT(Overlap(last, covering), coveredAtFirst);
    EXPECT_GE(escape.seen.size(), 5u) << "a glide passes through several places";
    EXPECT_TRUE(Inside(last, client->WorkArea()));
    EXPECT_EQ(Close(&player, window), 0);
}

TEST_F(PlacementEscape, CaptionOptionNamesTheWindowAndSmallOptionShrinksIt) {
    const std::string clip = directory.File("clip.mp4");
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 10.0);
    recipe.withVideo = true;  // 64 x 48
    std::string error;
    ASSERT_TRUE(WriteTestMedia(clip, recipe, &error)) << error;

    PlayerProcess named;
    const uint32_t first = Start(&named, {"-t", "Evening news", clip});
    ASSERT_NE(first, 0u);
    EXPECT_EQ(client->Caption(first), "Evening news");
    const XRect full = Settled(first);
    EXPECT_EQ(Close(&named, first), 0);

    PlayerProcess small;
    const uint32_t second = Start(&small, {"-s", clip});
    ASSERT_NE(second, 0u);
    EXPECT_EQ(client->Caption(second), "clip.mp4");
    const XRect reduced = Settled(second);
    // A third of the video area's width (at least 280) off each side, a third of the video's
    // height off the top and the bottom.
    EXPECT_EQ(reduced.right - reduced.left, full.right - full.left - 2 * (280 / 3));
    EXPECT_EQ(reduced.bottom - reduced.top, full.bottom - full.top - 2 * (48 / 3));
    EXPECT_EQ(Close(&small, second), 0);
}

TEST(PlacementEscapeFullScreen, VideoWiderThanTheWorkAreaOpensAtTheLeftEdgeInFullScreen) {
    XSessionOptions small;
    small.width = 640;
    small.height = 480;
    const std::unique_ptr<XSession> session = XSession::Start(small);
    ASSERT_TRUE(session) << XSession::LastError();
    const std::unique_ptr<XClient> client = XClient::Connect(session->Display());
    ASSERT_TRUE(client);
    ScratchDirectory directory;
    const std::string clip = directory.File("wide.mp4");
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 5.0);
    recipe.withVideo = true;
    recipe.videoQuadrants = true;
    recipe.videoWidth = 704;  // with its scroll bar and frame, wider than the 640 of the screen
    recipe.videoHeight = 96;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(clip, recipe, &error)) << error;

    PlayerProcess player = PlayerProcess::Start(*session, {clip});
    ASSERT_TRUE(player);
    // Full screen is asked for before the main window is first shown: find both by what
    // they are, the active window covering the screen and the framed one beside it.
    const XRect screen = client->Screen();
    uint32_t full = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            full = client->ActiveWindow();
            return full != 0 && client->OuterRect(full).value_or(XRect{}) == screen;
        },
        10s))
        << "no active window covering the screen";
    EXPECT_EQ(client->Caption(full), "wide.mp4");
    const uint32_t window = WaitForMainWindow(*client, "wide.mp4", full);
    ASSERT_NE(window, 0u) << "no main window";
    const XRect placed = client->OuterRect(window).value_or(XRect{});
    EXPECT_EQ(placed.left, 0);
    // The full-screen video covers the main window, but it is the player's own active window:
    // nothing escapes from it.
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(client->OuterRect(window).value_or(XRect{}) == placed) << "moved under its own video";
        std::this_thread::sleep_for(20ms);
    }
    // The picture fitted to the screen's width: 640 x 87, in the middle of its height.
    const bool showing = WaitUntil([&] {
        const std::vector<uint32_t> pixels = client->CapturePixels(screen);
        if (pixels.empty()) return false;
        const auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y) * screen.right + x]; };
        return ReadQuadrantPattern(pixel, 0, 196, 640, 87).coloursInPlace;
    });
    EXPECT_TRUE(showing) << "the video's pictures are not on the screen";
    EXPECT_EQ(player.WaitForExit(15s), 0);
}
