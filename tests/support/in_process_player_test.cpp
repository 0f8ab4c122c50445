/*
 * Prepares a player run on a private X display with its sound captured to a file, and gives the
 * driver thread reads and checks on that run. SetUp comes first, then Start creates the run that
 * the reads through Gui go to. Those reads execute on the GUI thread and yield default values once
 * the player has quit. Rectangles start in client coordinates and are shifted to screen
 * coordinates by the window's current place. The sound check reads the capture file, so it belongs
 * after the run.
 */
#include "tests/support/in_process_player_test.h"

#include <QImage>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/layout.h"
#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/window_table.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"

void InProcessPlayerTest::SetUp() {
    XSessionTest::SetUp();
    if (SetUpEnded()) return;
    // The display and the audio file both have to be set before Run, because the player connects
    // to X and opens its device there.
    session->UseAsDefaultDisplay();
    capture = scratch.File("played.raw");
    UseDiskAudio(capture);
}

InProcessPlayer& InProcessPlayerTest::Start(const std::string& path) {
    run = std::make_unique<InProcessPlayer>(std::vector<std::string>{"lumora", path});
    return *run;
}

uint32_t InProcessPlayerTest::MainNative() { return Gui([] { return Own(player.mainWindow)->NativeId(); }); }

XRect InProcessPlayerTest::OnScreen(const XRect& inClient) {
    // When the window can't be found the origin falls back to 0,0, and the result is `inClient`
    // unchanged.
    const XRect window = client->ClientRect(MainNative()).value_or(XRect{});
    return XRect{window.left + inClient.left, window.top + inClient.top, window.left + inClient.right,
                 window.top + inClient.bottom};
}

XRect InProcessPlayerTest::VideoInClient() {
    return Gui([] {
        RECT area = {};
        GetClientRect(player.mainWindow, &area);
        const ControlBox video =
            ComputeLayout(area.right, area.bottom, player.rowHeight, player.hasVideo, player.videoWidth, player.videoHeight).video;
        return XRect{video.x, video.y, video.x + video.width, video.y + video.height};
    });
}

double InProcessPlayerTest::GraphPosition() {
    return Gui([] {
        // The -1 remains if the graph writes no position; after the player has quit the caller
        // gets 0 instead, the read's default.
        REFTIME position = -1.0;
        player.mediaPosition->get_CurrentPosition(&position);
        return position;
    });
}

bool InProcessPlayerTest::ButtonShows(const std::u16string& text) {
    return WaitForGui([&] { return WindowText(player.playButton) == text; });
}

void InProcessPlayerTest::ExpectPlayedWithOnePause(const DecodedAudio& reference, double seconds) {
    const size_t frameBytes = DeviceFrameBytes(reference);
    const SilentStretch pause = OneSilentStretch(ReadBytes(capture), AmplifiedReference(reference), frameBytes, DeviceSilence(reference));
    EXPECT_TRUE(pause.silent) << "the stream and the pause's silence, nothing else, from frame " << pause.sharedStart;
    // Frames divided by the rate give seconds: at 48000 Hz, 96000 silent frames are 2 s.
    EXPECT_NEAR(static_cast<double>(pause.playedFrames) / reference.sampleRate, seconds, 0.15)
        << "the device played silence while paused";
    EXPECT_EQ(pause.expectedFrames, 0u) << "and otherwise every sample once, in order";
}

void InProcessPlayerTest::Screenshot(const std::string& name, const XRect& area) {
    const std::vector<uint32_t> pixels = client->CapturePixels(area);
    ASSERT_FALSE(pixels.empty());
    const int width = area.right - area.left;
    QImage image(width, area.bottom - area.top, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Pixels lie row by row, so with a width of 100 the pixel at x 5, y 2 is number 205; the
        // OR makes its top byte opaque.
        for (int x = 0; x < width; ++x) image.setPixel(x, y, pixels[static_cast<size_t>(y) * width + x] | 0xFF000000u);
    }
    std::filesystem::create_directories(LUMORA_ARTIFACT_DIR);
    EXPECT_TRUE(image.save(QString::fromStdString(std::string(LUMORA_ARTIFACT_DIR) + "/" + name)));
}

WindowObject* Own(HWND window) { return WindowTable::Instance().Find(window); }

std::u16string PositionTextOf(double seconds) {
    // Each field is truncated, not rounded: 75.37 s gives minute 1, second 15 and tenth 753 % 10 =
    // 3, so "01:15.3".
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d.%d", static_cast<int>(seconds / 60), static_cast<int>(seconds) % 60,
                  static_cast<int>(seconds * 10) % 10);
    return std::u16string(text, text + std::strlen(text));
}

bool PolledTheGraph() {
    REFTIME position = -1.0;
    player.mediaPosition->get_CurrentPosition(&position);
    // Exact equality holds only while the stored position is the very value the graph reports now.
    return player.currentPosition == position;
}

double Seconds(std::chrono::steady_clock::duration span) { return std::chrono::duration<double>(span).count(); }
