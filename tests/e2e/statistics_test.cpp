// The statistics overlay as the user sees it: the player in this process on a private X
// desktop, `i` through xdotool, the overlay's text read on the GUI thread beside what the
// amplifier reports through its own interface, and the screen read by an independent X client
// over a solid grey video.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "amplifier/amplifier_meter.h"
#include "app/player_state.h"
#include "platform/com/com_ptr.h"
#include "platform/win32/classes/window.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/test_media.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96; }

// The text as ASCII, its true minus signs as '-' and anything else beyond ASCII as '?'.
std::string Ascii(const std::u16string& text) {
    std::string ascii;
    for (char16_t c : text) ascii.push_back(c == u'\u2212' ? '-' : c < 0x80 ? static_cast<char>(c) : '?');
    return ascii;
}

// The number after `label` in the text ("Gain +12.3 dB" gives 12.3); NaN when there is none.
double NumberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::nan("");
    const char* start = text.c_str() + at + label.size();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    return end == start ? std::nan("") : value;
}

// GUI thread: the gain the amplifier reports through its meter, in decibels.
double ReportedGainDecibels() {
    ComPtr<IAmplifierMeter> meter;
    double gain = 0.0;
    if (FAILED(player.amplifier->QueryInterface(IID_IAmplifierMeter, meter.PutVoid())) || meter->GetGain(&gain) != S_OK) {
        return std::nan("");
    }
    return 20.0 * std::log10(gain);
}

class Statistics : public InProcessPlayerTest {
protected:
    // A solid grey video of 320 x 240 at 10 pictures a second, with the test signal's sound or
    // none.
    InProcessPlayer& Start(double seconds, bool withSound) {
        MediaRecipe recipe = AudioRecipe("mp4", withSound ? "aac" : "", "", 44100, 2, seconds);
        recipe.withVideo = true;
        recipe.videoWidth = 320;
        recipe.videoHeight = 240;
        recipe.videoSolid = true;
        recipe.videoLevels = PictureLevels{180, 128, 128};
        const std::string path = scratch.File("grey.mp4");
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return InProcessPlayerTest::Start(path);
    }

    std::string Shown() { return Gui([] { return Ascii(WindowText(player.statisticsWindow)); }); }
    bool Showing() { return Gui([] { return IsWindowVisible(player.statisticsWindow) != FALSE; }); }
};

}  // namespace

// `i` shows the figures under the note's place, refreshed while playing: once the sound has
// stopped flowing (paused), the gain shown is the one the amplifier reports, to 0.1 dB; the
// loudness figures come once 3 s have been measured; `i` again leaves the picture untouched.
TEST_F(Statistics, TheOverlayShowsTheStagesGainAndTheLoudnessAndGoesWithoutATrace) {
    InProcessPlayer& lumora = Start(12.0, true);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.5; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        const int row = Gui([] { return player.rowHeight; });
        const XRect box = OnScreen(XRect{row / 2 + 2, row / 2 + 2 * row + 2, row / 2 + 3, row / 2 + 2 * row + 3});
        const XRect picture = OnScreen(XRect{0, 0, 320, 200});
        const std::vector<uint32_t> untouched = client->CapturePixels(picture);
        ASSERT_FALSE(Dark(client->CapturePixels(box).at(0)));

        ASSERT_TRUE(RunXdotool(*session, {"key", "i"}));
        ASSERT_TRUE(WaitForGui([] { return IsWindowVisible(player.statisticsWindow) != FALSE; }));
        EXPECT_TRUE(WaitUntil([&] { return Dark(client->CapturePixels(box).at(0)); })) << "under the note's place";
        Screenshot("statistics_overlay.png", *client->OuterRect(MainNative()));
        const std::string first = Shown();
        EXPECT_EQ(first.rfind("Gain ", 0), 0u) << first;
        EXPECT_NE(first.find("Volume 0 dB"), std::string::npos) << first;
        EXPECT_NE(first.find("Video 320?240, 10.00 fps, "), std::string::npos) << first;
        EXPECT_TRUE(WaitUntil([&] { return !std::isnan(NumberAfter(Shown(), "LUFS in, ")); }, 6s))
            << "the loudness after 3 s: " << Shown();
        const std::string measured = Shown();
        EXPECT_LT(NumberAfter(measured, "Loudness "), 0.0) << measured;
        EXPECT_LT(NumberAfter(measured, "LUFS in, "), 0.0) << measured;
        EXPECT_LE(NumberAfter(measured, "Peak "), 0.0) << "never past full scale: " << measured;
        EXPECT_GT(NumberAfter(measured, "Peak "), -20.0) << measured;

        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        ASSERT_TRUE(WaitForGui([] { return !player.isPlaying; }));
        // The sound already decoded reaches the device's queue, and then no buffer comes.
        double shown = 0.0;
        double reported = 1.0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::pair<std::string, double> both =
                    Gui([] { return std::make_pair(Ascii(WindowText(player.statisticsWindow)), ReportedGainDecibels()); });
                shown = NumberAfter(both.first, "Gain ");
                reported = both.second;
                return std::abs(shown - reported) <= 0.1;
            },
            5s))
            << "shown " << shown << " dB, the amplifier reports " << reported << " dB";

        ASSERT_TRUE(RunXdotool(*session, {"key", "i"}));
        EXPECT_TRUE(WaitUntil([&] { return !Showing(); }));
        EXPECT_TRUE(WaitUntil([&] { return client->CapturePixels(picture) == untouched; })) << "the picture as it was";
        EXPECT_FALSE(Gui([] { return static_cast<bool>(player.statistics); })) << "nothing measured any more";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// A video without sound has nothing for the amplifier to do: the overlay says so and shows the
// rest.
TEST_F(Statistics, WithoutSoundTheOverlaySaysSo) {
    InProcessPlayer& lumora = Start(4.0, false);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        ASSERT_TRUE(RunXdotool(*session, {"key", "i"}));
        ASSERT_TRUE(WaitForGui([] { return IsWindowVisible(player.statisticsWindow) != FALSE; }));
        const std::string text = Shown();
        EXPECT_EQ(text.rfind("No sound\nVolume 0 dB\nVideo 320?240, 10.00 fps, ", 0), 0u) << text;
    });
    EXPECT_EQ(lumora.Run(), 0);
}
