// Audio track choice through the whole pipeline (source -> amplifier -> SDL disk device): a
// film with a 300 Hz and a 900 Hz track, switched while it plays. What the device played
// must be one stream of sound: the first tone up to the switch and the second from there,
// each at the phase its own time gives it, with no window of anything else between them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "amplifier/amplifier_filter.h"
#include "platform/com/bstr.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/source/media_tracks.h"
#include "tests/support/film_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/tone_reading.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Two channels of 16-bit samples make 4 bytes a frame.
constexpr int64_t kFrameBytes = kChannels * 2;
// The disk device's period at 48 kHz.
constexpr int64_t kPeriodFrames = 2048;
// 480 frames, or 10 ms: exactly three cycles of the 300 Hz tone and nine of the 900 Hz tone.
constexpr int64_t kWindowFrames = kRate / 100;

// A test calls Build, then Run, then SelectTrack, and PlayToEndAndRead last, since that one
// releases the interfaces the others use.
class TrackSwitchTest : public testing::Test {
protected:
    void SetUp() override { UseDiskAudio(Capture()); }

    std::string Capture() const { return scratch.File("played.raw"); }

    // The check is an EXPECT because GoogleTest's ASSERT macros need a function that returns void.
    // The file keeps this name when a test chooses another container.
    std::string MakeFilm(FilmRecipe recipe) {
        const std::string path = scratch.File("film.mov");
        std::string error;
        EXPECT_TRUE(WriteFilm(path, recipe, &error)) << error;
        return path;
    }

    // QuickTime keeps each track's times in its own samples; Matroska rounds them to the
    // millisecond, half a cycle of the 900 Hz tone.
    static FilmRecipe TwoTones() {
        // Half a millisecond of rounding would be 24 frames at 48 kHz, while the tests on this
        // film allow a phase error of 1.5 frames.
        FilmRecipe recipe;
        recipe.container = "mov";
        recipe.seconds = 3.0;
        recipe.audio = {Tone(300.0, "eng", "Main", true), Tone(900.0, "ger", "Kommentar")};
        return recipe;
    }

    // The player's graph: the amplifier first, then the film.
    void Build(const std::string& path) {
        // `control` and `tracks` are set here and stay valid until PlayToEndAndRead resets them.
        graph = NewGraph();
        HRESULT created = S_OK;
        IUnknown* amplifier = CreateAmplifier(nullptr, &created);
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(amplifier->QueryInterface(IID_IBaseFilter, filter.PutVoid()), S_OK);
        ASSERT_EQ(graph->AddFilter(filter.Get(), u"Amplifier"), S_OK);
        // SUCCEEDED also accepts success codes other than S_OK.
        ASSERT_TRUE(SUCCEEDED(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr)));
        graph.As(IID_IMediaControl, &control);
        ComPtr<IBaseFilter> source;
        // The source filter is looked up by the file's path, the name it has in the graph, since
        // the track interface belongs to it and not to the graph.
        ASSERT_EQ(graph->FindFilterByName(std::u16string(path.begin(), path.end()).c_str(), source.Put()), S_OK);
        ASSERT_EQ(source.As(IID_IMediaTracks, &tracks), S_OK);
    }

    // The frames the device has written so far.
    int64_t FramesPlayed() const {
        // The error_code overload does not throw while the file is missing. It returns the largest
        // unsigned value, which becomes -1 in the cast and 0 after the integer division by 4, so
        // waiting loops simply see no frames yet.
        std::error_code ignored;
        return static_cast<int64_t>(std::filesystem::file_size(Capture(), ignored)) / kFrameBytes;
    }

    // Waits for the end, then drops the graph and its interfaces before reading the capture.
    // `withoutPauses` cuts out what the device wrote while paused, which would otherwise separate
    // the two tones. The reading looks for 300 Hz first and 900 Hz after it.
    ToneSwitchReading PlayToEndAndRead(bool withoutPauses = false) {
        EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
        tracks.Reset();
        control.Reset();
        graph.Reset();
        const std::vector<uint8_t> played = ReadBytes(Capture());
        return ReadToneSwitch(withoutPauses ? WithoutPauses(played, kChannels) : played, kChannels, kRate, 300.0, 900.0);
    }

    // Members are destroyed in reverse order, so the interface pointers go first and the runtime
    // they depend on goes last.
    MediaRuntime runtime;
    ScratchDirectory scratch;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaTracks> tracks;
};

TEST_F(TrackSwitchTest, EveryAudioStreamIsATrackWithItsLanguageAndTitleAndTheDefaultOnePlays) {
    FilmRecipe recipe = TwoTones();
    recipe.container = "matroska";
    // The three tracks cover a language of "und", a full set of tags with the default flag, and a
    // missing language with a title.
    recipe.audio = {Tone(300.0, "und"), Tone(600.0, "fre", "Version française", true), Tone(900.0, "", "Commentary")};
    Build(MakeFilm(recipe));
    LONG count = 0;
    ASSERT_EQ(tracks->GetTrackCount(kAudioTracks, &count), S_OK);
    EXPECT_EQ(count, 3);
    LONG current = -1;
    ASSERT_EQ(tracks->GetCurrentTrack(kAudioTracks, &current), S_OK);
    EXPECT_EQ(current, 1) << "the one flagged default";
    const std::pair<const char16_t*, const char16_t*> expected[] = {{u"", u""}, {u"fre", u"Version française"}, {u"", u"Commentary"}};
    for (LONG track = 0; track < count; ++track) {
        BSTR language = nullptr;
        BSTR title = nullptr;
        ASSERT_EQ(tracks->GetTrackInfo(kAudioTracks, track, &language, &title), S_OK);
        EXPECT_TRUE(std::u16string(language) == expected[track].first) << "track " << track << ": \"und\" names no language";
        EXPECT_TRUE(std::u16string(title) == expected[track].second) << "track " << track;
        SysFreeString(language);
        SysFreeString(title);
    }
    BSTR language = nullptr;
    BSTR title = nullptr;
    // Valid indices run from 0 to 2, so 3 is the first one past the end. The refused call must
    // leave `language` null, which also means there is no string to free.
    EXPECT_EQ(tracks->GetTrackInfo(kAudioTracks, 3, &language, &title), E_INVALIDARG);
    EXPECT_EQ(language, nullptr);
    EXPECT_EQ(tracks->SelectTrack(kAudioTracks, 3), E_INVALIDARG);
    EXPECT_EQ(tracks->SelectTrack(kAudioTracks, kNoTrack), E_INVALIDARG) << "sound cannot be switched off";
}

TEST_F(TrackSwitchTest, ASwitchWhilePlayingJoinsTheSecondToneToTheFirstWithinAPeriodAndNothingBetween) {
    Build(MakeFilm(TwoTones()));
    ASSERT_EQ(control->Run(), S_OK);
    // More than one second of the 3 s film has been written here, so both tones get enough time
    // for the window counts checked below.
    ASSERT_TRUE(WaitUntil([&] { return FramesPlayed() > kRate; }, 10s));
    // In the middle of a period: the device has played part of what it was last handed.
    std::this_thread::sleep_for(20ms);
    const int64_t pressed = FramesPlayed();
    ASSERT_EQ(tracks->SelectTrack(kAudioTracks, 1), S_OK);
    LONG current = -1;
    tracks->GetCurrentTrack(kAudioTracks, &current);
    EXPECT_EQ(current, 1);
    const ToneSwitchReading reading = PlayToEndAndRead();
    EXPECT_GT(reading.beforeWindows, 80);
    EXPECT_GT(reading.afterWindows, 80);
    EXPECT_LE(reading.otherWindows, 1) << "at most the window the switch falls in";
    EXPECT_LE(reading.worstPhaseFrames, 1.5) << "a gap, a repeat or a skip where the tones meet";
    // The switch may show up one window early, because the reading locates it by windows, and at
    // the latest one period and one window after the call: 2048 + 480 = 2528 frames, about 53 ms.
    EXPECT_GE(reading.switchFrame, pressed - kWindowFrames);
    EXPECT_LE(reading.switchFrame, pressed + kPeriodFrames + kWindowFrames) << "heard within a period of the switch";
}

TEST_F(TrackSwitchTest, ASwitchWhilePausedPlaysTheSecondToneFromWherePlaybackStood) {
    Build(MakeFilm(TwoTones()));
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return FramesPlayed() > kRate; }, 10s));
    ASSERT_EQ(control->Pause(), S_OK);
    // The waits on both sides of the switch give the pause time to take hold and the switch time
    // to act before playback goes on.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(tracks->SelectTrack(kAudioTracks, 1), S_OK);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(control->Run(), S_OK);
    // With the pauses cut out, positions no longer line up with FramesPlayed, so this test checks
    // the phase and the windows but not the switch frame.
    const ToneSwitchReading reading = PlayToEndAndRead(true);
    EXPECT_GT(reading.beforeWindows, 80);
    EXPECT_GT(reading.afterWindows, 80);
    EXPECT_LE(reading.otherWindows, 1);
    EXPECT_LE(reading.worstPhaseFrames, 1.5) << "the second tone from where the first one stood";
}

TEST_F(TrackSwitchTest, ATrackOfAnotherRateAndLayoutPlaysInTheFormatTheConnectionAgreed) {
    FilmRecipe recipe = TwoTones();
    // The second track differs in rate and channel count, while the connection is agreed on the
    // first track's 48 kHz stereo and must not change at the switch.
    recipe.audio[1].sampleRate = 44100;
    recipe.audio[1].channels = 1;
    recipe.container = "matroska";
    recipe.audioEncoder = "flac";
    Build(MakeFilm(recipe));
    int bits = 0, tag = 0, channels = 0, rate = 0;
    ASSERT_TRUE(RendererInputType(graph.Get(), &bits, &tag, &channels, &rate));
    EXPECT_EQ(rate, kRate);
    EXPECT_EQ(channels, kChannels);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return FramesPlayed() > kRate; }, 10s));
    ASSERT_EQ(tracks->SelectTrack(kAudioTracks, 1), S_OK);
    const ToneSwitchReading reading = PlayToEndAndRead();
    EXPECT_GT(reading.beforeWindows, 80);
    EXPECT_GT(reading.afterWindows, 80) << "the 44.1 kHz mono track, resampled to the device's format";
    EXPECT_LE(reading.otherWindows, 1);
}

TEST_F(TrackSwitchTest, SwitchingBackAndForthKeepsOneStreamOfSound) {
    Build(MakeFilm(TwoTones()));
    ASSERT_EQ(control->Run(), S_OK);
    // Each pass waits for another 24000 frames, half a second of sound, before it switches. The
    // three switches thus start at roughly 0.5, 1.0 and 1.5 s, well inside the 3 s film, and end
    // on the 900 Hz track.
    for (const LONG track : {1, 0, 1}) {
        const int64_t from = FramesPlayed();
        ASSERT_TRUE(WaitUntil([&] { return FramesPlayed() > from + kRate / 2; }, 10s));
        ASSERT_EQ(tracks->SelectTrack(kAudioTracks, track), S_OK);
    }
    const ToneSwitchReading reading = PlayToEndAndRead();
    EXPECT_LE(reading.otherWindows, 3) << "one window per switch at most";
    EXPECT_LE(reading.worstPhaseFrames, 1.5);
}

}  // namespace
