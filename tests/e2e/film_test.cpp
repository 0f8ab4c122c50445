// Films as their users expect, on a private X desktop: the player in this process (its state
// read on its GUI thread), keys through xdotool, the screen read by an independent X client
// and the sound captured by SDL's disk driver. `#` switches the audio track while it plays;
// subtitles show over a dark picture in the lower third exactly while their lines last, and
// `v` and `j` hide them and step through their tracks.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/controls.h"
#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "tests/support/film_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/tone_reading.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int64_t kFrameBytes = kChannels * 2;
// The disk device's period at 48 kHz, and the tone reading's window.
constexpr int64_t kPeriodFrames = 2048;
constexpr int64_t kWindowFrames = kRate / 100;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr const char* kBlocks = "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588";
// The films' picture, and the line every subtitle test shows: from the picture at 1.2 s to the
// last one before 3.2 s (25 pictures a second).
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr double kLineStart = 1.2;
constexpr double kLineStop = 3.2;
constexpr double kPicture = 0.04;

// How many pixels of `pixels` (0xRRGGBB) are within a few levels of `colour`.
int CountNear(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int count = 0;
    for (const uint32_t pixel : pixels) {
        bool near = true;
        for (int shift : {0, 8, 16}) {
            near = near && std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) < 40;
        }
        count += near ? 1 : 0;
    }
    return count;
}

// A dark film of six seconds with a tone, and the subtitle streams the test gives it.
FilmRecipe DarkFilm(std::vector<TextSubtitleTrack> text = {}) {
    FilmRecipe recipe;
    recipe.seconds = 6.0;
    recipe.width = kPictureWidth;
    recipe.height = kPictureHeight;
    recipe.audio = {Tone(300.0)};
    recipe.text = std::move(text);
    return recipe;
}

TextSubtitleTrack SubRip(const std::string& text, const std::string& language, bool isDefault) {
    TextSubtitleTrack track = TextTrack("subrip", {{kLineStart, kLineStop, text}});
    track.language = language;
    track.isDefault = isDefault;
    return track;
}

class Film : public InProcessPlayerTest {
protected:
    InProcessPlayer& StartFilm(const std::string& name, const FilmRecipe& recipe) {
        const std::string path = scratch.File(name);
        std::string error;
        EXPECT_TRUE(WriteFilm(path, recipe, &error)) << error;
        return Start(path);
    }

    bool Key(const std::string& key) { return RunXdotool(*session, {"key", key}); }
    // From the driver: `f`, then the wait until the video covers the screen.
    bool EnterFullScreen() {
        return Key("f") && WaitForGui([] {
                   LONG mode = OAFALSE;
                   player.videoWindow->get_FullScreenMode(&mode);
                   return mode != OAFALSE;
               });
    }
    bool NoteShows(const std::u16string& text) {
        return WaitForGui([&] { return WindowText(player.noteWindow) == text && IsWindowVisible(player.noteWindow); });
    }
    // From the driver: the track of a kind that plays.
    LONG Current(DWORD kind) {
        return Gui([kind] {
            LONG track = kNoTrack;
            if (player.mediaTracks != nullptr) player.mediaTracks->GetCurrentTrack(kind, &track);
            return track;
        });
    }
    int64_t FramesPlayed() const {
        std::error_code ignored;
        return static_cast<int64_t>(std::filesystem::file_size(capture, ignored)) / kFrameBytes;
    }

    // From the driver: where the picture is on the screen, in the window or full screen (as
    // large as fits, in the middle of the screen).
    XRect Picture(bool fullScreen) {
        if (!fullScreen) return OnScreen(VideoInClient());
        const XRect screen = client->Screen();
        const int width = screen.right - screen.left;
        const int height = screen.bottom - screen.top;
        const double scale = std::min(static_cast<double>(width) / kPictureWidth, static_cast<double>(height) / kPictureHeight);
        const int shownWidth = static_cast<int>(std::lround(kPictureWidth * scale));
        const int shownHeight = static_cast<int>(std::lround(kPictureHeight * scale));
        const int left = screen.left + (width - shownWidth) / 2;
        const int top = screen.top + (height - shownHeight) / 2;
        return XRect{left, top, left + shownWidth, top + shownHeight};
    }
    static XRect LowerThird(const XRect& picture) {
        return XRect{picture.left, picture.top + (picture.bottom - picture.top) * 2 / 3, picture.right, picture.bottom};
    }
    // From the driver: the pixels of a colour in the lower third of the picture.
    int InLowerThird(uint32_t colour, bool fullScreen = false) {
        return CountNear(client->CapturePixels(LowerThird(Picture(fullScreen))), colour);
    }
    // From the driver: the colour shows there within a few seconds, or stays away for half a
    // second.
    bool Shows(uint32_t colour, bool fullScreen = false) {
        return WaitUntil([&] { return InLowerThird(colour, fullScreen) > 40; }, 3s);
    }
    bool StaysAway(uint32_t colour, bool fullScreen = false) {
        for (int look = 0; look < 10; ++look) {
            if (InLowerThird(colour, fullScreen) > 0) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    // From the driver: paused, shows the picture at `seconds` and what lies over it.
    void SeekWhilePaused(double seconds) {
        Gui([seconds] {
            SeekTo(seconds);
            return true;
        });
        EXPECT_TRUE(WaitForGui([seconds] { return std::abs(player.mediaPosition != nullptr ? Position() - seconds : 1.0) < 1e-3; }));
        std::this_thread::sleep_for(300ms);
    }
    static double Position() {
        REFTIME now = 0;
        player.mediaPosition->get_CurrentPosition(&now);
        return now;
    }
    void Pause() {
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(ButtonShows(u"\uFF1E"));
    }
};

}  // namespace

// The line is judged on the pictures: while playing, where the graph's clock stands on both
// sides of a look at the screen, with a picture's time to spare; paused, on the exact pictures
// a seek shows, forward and back and into the line from after its start.
TEST_F(Film, ATextLineShowsFromThePictureAtItsStartToTheLastBeforeItsEnd) {
    InProcessPlayer& lumora = StartFilm("film.mkv", DarkFilm({SubRip(kBlocks, "eng", true)}));
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.isPlaying; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        int inside = 0;
        int outside = 0;
        while (true) {
            const double before = GraphPosition();
            const bool white = InLowerThird(kWhite) > 40;
            const double after = GraphPosition();
            if (before > 4.0) break;
            if (after - before > 0.02) continue;
            if (before > kLineStart + kPicture && after < kLineStop - kPicture) {
                EXPECT_TRUE(white) << "inside the line at " << before;
                ++inside;
            } else if (after < kLineStart - kPicture || before > kLineStop + kPicture) {
                EXPECT_FALSE(white) << "outside the line at " << before;
                ++outside;
            }
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_GT(inside, 10);
        EXPECT_GT(outside, 10);
        Screenshot("film_subtitle_gone.png", OnScreen(VideoInClient()));
        Pause();
        const std::pair<double, bool> pictures[] = {
            {1.16, false}, {1.20, true}, {3.16, true}, {3.20, false}, {2.0, true}, {1.0, false}, {kLineStop - kPicture, true},
        };
        for (const auto& [at, shown] : pictures) {
            SeekWhilePaused(at);
            if (shown) {
                EXPECT_TRUE(Shows(kWhite)) << "the picture at " << at;
            } else {
                EXPECT_TRUE(StaysAway(kWhite)) << "the picture at " << at;
            }
        }
        SeekWhilePaused(2.0);
        Screenshot("film_subtitle_paused.png", OnScreen(VideoInClient()));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Nothing in the film is flagged, so the ASS file beside it shows, in its style's colour.
TEST_F(Film, AnAssFileBesideTheFilmShowsInItsStylesColour) {
    std::string header = PlainAssHeader(kPictureWidth, kPictureHeight);
    const std::string white = "&H00FFFFFF,&H00FFFFFF";
    header.replace(header.find(white), white.size(), "&H000000FF,&H000000FF");
    ASSERT_TRUE(WriteSubtitleFile(scratch.File("film.ass"), {{kLineStart, kLineStop, kBlocks}}, header));
    InProcessPlayer& lumora = StartFilm("film.mkv", DarkFilm());
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 1.5; }, 10s));
        EXPECT_TRUE(Shows(kRed));
        EXPECT_EQ(InLowerThird(kWhite), 0);
        Screenshot("film_ass_beside.png", OnScreen(VideoInClient()));
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > kLineStop + 0.1; }, 10s));
        EXPECT_TRUE(StaysAway(kRed));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// A DVB subtitle's green rectangle on its 720 x 576 canvas lies where the canvas, scaled to
// the picture, puts it.
TEST_F(Film, ABitmapSubtitleShowsItsPictureWhereTheFilePutsIt) {
    FilmRecipe recipe = DarkFilm();
    BitmapSubtitleTrack track;
    track.isDefault = true;
    track.pictures = {SubtitlePicture{kLineStart, kLineStop, 180, 450, 360, 72, 0xFF00FF00}};
    recipe.bitmaps = {track};
    InProcessPlayer& lumora = StartFilm("dvb.mkv", recipe);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        Pause();
        SeekWhilePaused(2.0);
        const XRect picture = Picture(false);
        const double across = static_cast<double>(picture.right - picture.left) / track.canvasWidth;
        const double down = static_cast<double>(picture.bottom - picture.top) / track.canvasHeight;
        const auto at = [&](double x, double y) {
            return XRect{picture.left + static_cast<int>(x * across), picture.top + static_cast<int>(y * down),
                         picture.left + static_cast<int>(x * across) + 1, picture.top + static_cast<int>(y * down) + 1};
        };
        EXPECT_TRUE(WaitUntil([&] { return CountNear(client->CapturePixels(at(360, 486)), kGreen) == 1; }, 3s)) << "its middle";
        for (const auto& [x, y] : {std::pair<double, double>{170, 486}, {550, 486}, {360, 440}, {360, 532}}) {
            EXPECT_EQ(CountNear(client->CapturePixels(at(x, y)), kGreen), 0) << "outside it at " << x << ", " << y;
        }
        Screenshot("film_bitmap_subtitle.png", picture);
        SeekWhilePaused(kLineStop);
        EXPECT_TRUE(StaysAway(kGreen));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// A film brings the font its style names: with fontconfig knowing no fonts at all, the one
// attached to the Matroska file draws the line.
TEST_F(Film, TheFontAFilmBringsDrawsItsLines) {
    std::ofstream(scratch.File("fonts.conf")) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << scratch.Path()
                                              << "</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", scratch.File("fonts.conf").c_str(), 1);
    FilmRecipe recipe = DarkFilm();
    TextSubtitleTrack track = TextTrack("ass", {{kLineStart, kLineStop, kBlocks}});
    track.header = PlainAssHeader(kPictureWidth, kPictureHeight);
    track.isDefault = true;
    recipe.text = {track};
    recipe.fonts = {{"DejaVuSans.ttf", ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}};
    ASSERT_FALSE(recipe.fonts[0].data.empty());
    InProcessPlayer& lumora = StartFilm("fonts.mkv", recipe);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        Pause();
        SeekWhilePaused(2.0);
        EXPECT_TRUE(Shows(kWhite));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Subtitles without pictures show nothing: the subtitle stream of a song stays unconnected,
// so nothing of it is read, and j and v do nothing.
TEST_F(Film, ASongWithSubtitlesShowsNone) {
    FilmRecipe recipe = DarkFilm({SubRip(kBlocks, "eng", true)});
    recipe.withVideo = false;
    InProcessPlayer& lumora = StartFilm("song.mkv", recipe);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.isPlaying && player.currentPosition > 0.3; }, 10s));
        EXPECT_FALSE(Gui([] { return player.hasVideo; }));
        const bool connected = Gui([] {
            IBaseFilter* source = nullptr;
            IPin* output = nullptr;
            IPin* peer = nullptr;
            bool found = player.mediaTracks != nullptr &&
                         SUCCEEDED(player.mediaTracks->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&source))) &&
                         SUCCEEDED(source->FindPin(u"Subtitles", &output)) && SUCCEEDED(output->ConnectedTo(&peer));
            for (IUnknown* held : std::initializer_list<IUnknown*>{peer, output, source}) {
                if (held != nullptr) held->Release();
            }
            return found;
        });
        EXPECT_FALSE(connected);
        ASSERT_TRUE(client->Activate(MainNative()));
        ASSERT_TRUE(Key("j"));
        ASSERT_TRUE(Key("v"));
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(Gui([] { return IsWindowVisible(player.noteWindow) != FALSE; })) << "no note: there is nothing to show";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The tones' phases show any gap, repeat or skip where the second track takes over; the
// switch is heard within a period of the moment the player took the key, in the window and
// in full screen (where the key reaches the player through the full-screen video).
class FilmInWindowAndFullScreen : public Film, public testing::WithParamInterface<bool> {};

TEST_P(FilmInWindowAndFullScreen, HashSwitchesTheSoundTrackWithinAPeriodAndNothingBetween) {
    const bool fullScreen = GetParam();
    {
        FilmRecipe recipe;
        recipe.container = "mov";
        recipe.seconds = 3.0;
        recipe.audio = {Tone(300.0, "eng", "", true), Tone(900.0, "ger")};
        InProcessPlayer& lumora = StartFilm("tracks.mov", recipe);
        int64_t pressed = 0;
        int64_t taken = 0;
        lumora.Drive([&] {
            ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 1.0; }, 10s));
            ASSERT_TRUE(client->Activate(MainNative()));
            if (fullScreen) {
                ASSERT_TRUE(EnterFullScreen());
            }
            pressed = FramesPlayed();
            ASSERT_TRUE(Key("numbersign"));
            ASSERT_TRUE(WaitUntil([&] { return Current(kAudioTracks) == 1; }, 5s));
            taken = FramesPlayed();
            EXPECT_TRUE(NoteShows(u"Audio 2 of 2: ger"));
            ASSERT_TRUE(WaitUntil([&] { return run->HasQuit(); }, 10s));
        });
        EXPECT_EQ(lumora.Run(), 0);
        const ToneSwitchReading reading = ReadToneSwitch(ReadBytes(capture), kChannels, kRate, 300.0, 900.0);
        EXPECT_GT(reading.beforeWindows, 80);
        EXPECT_GT(reading.afterWindows, 80);
        EXPECT_LE(reading.otherWindows, 1) << "at most the window the switch falls in";
        EXPECT_LE(reading.worstPhaseFrames, 1.5) << "a gap, a repeat or a skip where the tracks meet";
        EXPECT_GE(reading.switchFrame, pressed - kWindowFrames);
        EXPECT_LE(reading.switchFrame, taken + kPeriodFrames + kWindowFrames);
    }
}

// While paused in the line: `v` takes it away and brings it back, `j` steps to the next
// track's line (green) and then to none, each with its note; in full screen as in the window.
TEST_P(FilmInWindowAndFullScreen, VHidesAndShowsTheSubtitlesAndJStepsThroughTheTracksToOff) {
    const bool fullScreen = GetParam();
    InProcessPlayer& lumora = StartFilm(
        "tracks.mkv", DarkFilm({SubRip(kBlocks, "eng", true), SubRip(std::string("<font color=\"#00ff00\">") + kBlocks + "</font>", "ger", false)}));
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        Pause();
        SeekWhilePaused(2.0);
        if (fullScreen) {
            ASSERT_TRUE(EnterFullScreen());
        }
        ASSERT_TRUE(Shows(kWhite, fullScreen));
        ASSERT_TRUE(Key("v"));
        EXPECT_TRUE(NoteShows(u"Subtitles hidden"));
        EXPECT_TRUE(StaysAway(kWhite, fullScreen)) << "hidden, also on the picture that stands";
        ASSERT_TRUE(Key("v"));
        EXPECT_TRUE(NoteShows(u"Subtitles 1 of 2: eng"));
        EXPECT_TRUE(Shows(kWhite, fullScreen)) << "shown again: the line on screen comes back";
        ASSERT_TRUE(Key("j"));
        EXPECT_TRUE(NoteShows(u"Subtitles 2 of 2: ger"));
        EXPECT_TRUE(Shows(kGreen, fullScreen)) << "the second track's line from where playback stands";
        EXPECT_EQ(InLowerThird(kWhite, fullScreen), 0);
        Screenshot(fullScreen ? "film_second_track_full_screen.png" : "film_second_track.png", Picture(fullScreen));
        ASSERT_TRUE(Key("j"));
        EXPECT_TRUE(NoteShows(u"Subtitles off"));
        EXPECT_TRUE(StaysAway(kGreen, fullScreen));
        EXPECT_EQ(Current(kSubtitleTracks), kNoTrack);
        ASSERT_TRUE(Key("j"));
        EXPECT_TRUE(NoteShows(u"Subtitles 1 of 2: eng"));
        EXPECT_TRUE(Shows(kWhite, fullScreen));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Views, FilmInWindowAndFullScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "FullScreen" : "Window"; });
