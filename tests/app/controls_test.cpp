/*
 * Drives the player's control handlers with made-up messages and checks what they ask of the graph
 * and what they leave in the global `player` state. The fixture points `player` at fakes that it
 * owns, and each fake logs its calls in a vector, so that a test compares whole call sequences.
 * Seek, run, pause and volume calls are logged and then fail, which shows that the handlers update
 * the state without depending on success. The fixture resets the shared fields before each test
 * and clears the graph pointers after it, since `player` outlives the fakes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/controls.h"
#include "app/player_state.h"
#include "app/volume.h"
#include "platform/dshow/errors.h"
#include "platform/win32/base/messages.h"

namespace {

// The graph interfaces the controls call, recording what they were given.
class RecordingPosition final : public IMediaPosition {
public:
    // The fakes are plain fixture members, so the reference counts are constants and Release
    // destroys nothing.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT get_Duration(REFTIME*) override { return E_NOTIMPL; }
    HRESULT put_CurrentPosition(REFTIME value) override {
        seeks.push_back(value);
        return E_FAIL;  // a failing seek changes nothing in the player
    }
    // While `answers` is false the poll fails, and a step has only player.currentPosition to start
    // from.
    HRESULT get_CurrentPosition(REFTIME* value) override {
        if (!answers) return E_NOTIMPL;
        *value = now;
        return S_OK;
    }
    std::vector<double> seeks;
    bool answers = false;  // whether polls succeed, giving `now`
    double now = 0.0;
};

class RecordingControl final : public IMediaControl {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The failure lets the button test tell a state that follows the click from one that follows
    // the graph's answer.
    HRESULT Run() override {
        calls.push_back('R');
        return E_FAIL;
    }
    HRESULT Pause() override {
        calls.push_back('P');
        return E_FAIL;
    }
    HRESULT Stop() override { return E_NOTIMPL; }
    HRESULT GetState(LONG, OAFilterState*) override { return E_NOTIMPL; }
    HRESULT RenderFile(BSTR) override { return E_NOTIMPL; }
    std::vector<char> calls;
};

class RecordingAudio final : public IBasicAudio {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Every write is kept, repeated values too, so the tests also see when a key press sends the
    // same volume again.
    HRESULT put_Volume(LONG volume) override {
        volumes.push_back(volume);
        return E_FAIL;
    }
    HRESULT get_Volume(LONG*) override { return E_NOTIMPL; }
    std::vector<LONG> volumes;
};

// Only the full-screen mode works here: a written mode is what the next successful read reports,
// so toggles can be chained.
class ScriptedVideoWindow final : public IVideoWindow {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT put_WindowStyle(LONG) override { return E_NOTIMPL; }
    HRESULT put_AutoShow(LONG) override { return E_NOTIMPL; }
    HRESULT put_Visible(LONG) override { return E_NOTIMPL; }
    HRESULT get_Visible(LONG*) override { return E_NOTIMPL; }
    HRESULT put_Owner(OAHWND) override { return E_NOTIMPL; }
    HRESULT put_MessageDrain(OAHWND) override { return E_NOTIMPL; }
    HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_FullScreenMode(LONG* value) override {
        ++reads;
        // 12345 is neither OATRUE nor OAFALSE, but it is nonzero: a handler that skipped the
        // result check would take it for full screen being on.
        if (readFails) {
            *value = 12345;  // whatever a failing call leaves behind
            return E_FAIL;
        }
        *value = mode;
        return S_OK;
    }
    HRESULT put_FullScreenMode(LONG value) override {
        writes.push_back(value);
        mode = value;
        return S_OK;
    }
    LONG mode = OAFALSE;
    bool readFails = false;
    int reads = 0;
    std::vector<LONG> writes;
};

// No windows stand behind these two values; they only have to differ, so that a handler can tell
// them apart.
const HWND kMainWindow = reinterpret_cast<HWND>(uintptr_t{0x51});
const HWND kButton = reinterpret_cast<HWND>(uintptr_t{0x52});

class Controls : public ::testing::Test {
protected:
    // Window size, video size and homeRect are not set here, so a test that depends on them has to
    // set them itself.
    void SetUp() override {
        player.mainWindow = kMainWindow;
        player.playButton = kButton;
        player.mediaPosition = &position;
        player.mediaControl = &control;
        player.basicAudio = &audio;
        player.videoWindow = &video;
        player.hasVideo = true;
        player.currentPosition = 0.0;
        player.duration = 0.0;
        player.isPlaying = true;
        player.isMuted = false;
        player.isSmall = false;
        player.volumeStep = 0;
        player.wheelTurn = 0;
    }
    // The fakes die with the fixture, and these pointers would otherwise dangle into the next
    // test.
    void TearDown() override {
        player.mediaPosition = nullptr;
        player.mediaControl = nullptr;
        player.basicAudio = nullptr;
        player.videoWindow = nullptr;
    }

    // The request goes into the low word and the thumb position into the high word, as WM_VSCROLL
    // carries them.
    static WPARAM Scroll(WORD request, WORD thumb = 0) { return MAKEWPARAM(request, thumb); }
    static LRESULT AltEnter() { return OnSysKeyDown(kMainWindow, WM_SYSKEYDOWN, VK_RETURN, 0); }

    RecordingPosition position;
    RecordingControl control;
    RecordingAudio audio;
    ScriptedVideoWindow video;
};

}  // namespace

// Polls fail here, so each step starts from the value the previous one wrote back, although every
// seek failed as well. From 2.0 the six steps run to about 2.017, 2.033, 7.033, 7.017, 2.017 and
// -2.983.
TEST_F(Controls, LineAndPageStepsAreWrittenBackSoThatStepsBetweenTicksAddUp) {
    player.currentPosition = 2.0;
    const WORD requests[] = {SB_LINEDOWN, SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP, SB_PAGEUP, SB_PAGEUP};
    for (WORD request : requests) EXPECT_EQ(OnVScroll(Scroll(request)), 0);
    // The steps as doubles, in the order they were taken: 1/60 s is 0.016666666666666666.
    const double line = 0.016666666666666666;
    // The comparison is exact, so the expected values repeat each addition in turn; a closed
    // formula could differ in the last bit.
    const double first = 2.0 + line;
    const double second = first + line;
    const double third = second + 5.0;
    const double fourth = third - line;
    const double fifth = fourth - 5.0;
    const double sixth = fifth - 5.0;
    EXPECT_EQ(position.seeks, (std::vector<double>{first, second, third, fourth, fifth, sixth}));
    EXPECT_EQ(player.currentPosition, sixth);
    EXPECT_LT(sixth, 0.0) << "no step is kept within 0 .. duration";
}

// While playing, the position of the last tick is up to 100 ms old: a step from it would
// jump back.
TEST_F(Controls, LineAndPageStepsStartFromThePositionPolledAtTheStep) {
    const double line = 0.016666666666666666;
    player.currentPosition = 2.0;
    // With polls answering, the stored 2.0 must be ignored: the first line step goes to about
    // 2.097, not 2.017.
    position.answers = true;
    position.now = 2.08;
    EXPECT_EQ(OnVScroll(Scroll(SB_LINEDOWN)), 0);
    position.now = 2.08 + line + 0.05;
    EXPECT_EQ(OnVScroll(Scroll(SB_PAGEDOWN)), 0);
    // The page step went to about 7.147, so a poll of 7.5 shows that the poll also wins over a
    // position just written back.
    position.now = 7.5;
    EXPECT_EQ(OnVScroll(Scroll(SB_LINEUP)), 0);
    EXPECT_EQ(position.seeks, (std::vector<double>{2.08 + line, 2.08 + line + 0.05 + 5.0, 7.5 - line}));
    EXPECT_EQ(player.currentPosition, 7.5 - line);
}

TEST_F(Controls, ReleasedThumbSeeksOnceToItsShareOfTheDurationWithoutWritingThePosition) {
    struct Case {
        WORD thumb;
        double duration;
        double expected;
    };
    // (thumb × duration) × 1.5259021896696422e-05, in that order: the other order would give
    // 0.20720988784618907 and 0.010681315327687494 for the first two.
    const Case cases[] = {
        {12345, 1.1, 0.2072098878461891},
        {1000, 0.7, 0.010681315327687495},
        {65535, 3.0, 3.0},
        {0, 3.0, 0.0},
    };
    player.currentPosition = 1.5;
    for (const Case& c : cases) {
        // Clearing per case lets the comparison prove that one release makes exactly one seek.
        position.seeks.clear();
        player.duration = c.duration;
        EXPECT_EQ(OnVScroll(Scroll(SB_THUMBPOSITION, c.thumb)), 0);
        EXPECT_EQ(position.seeks, std::vector<double>{c.expected}) << c.thumb << " of " << c.duration;
    }
    // Unlike the line and page steps, a released thumb leaves the stored position as it was.
    EXPECT_EQ(player.currentPosition, 1.5);
}

TEST_F(Controls, TrackingAndOtherRequestsDoNotSeek) {
    player.duration = 10.0;
    // The thumb at 30000 of a 10 s file would mean a seek to about 4.58 s, so a request wrongly
    // handled as a release would show up in the list.
    for (WORD request : {SB_THUMBTRACK, SB_TOP, SB_BOTTOM, SB_ENDSCROLL, WORD{9}, WORD{0xFFFF}}) {
        EXPECT_EQ(OnVScroll(Scroll(request, 30000)), 0);
    }
    EXPECT_TRUE(position.seeks.empty());
    EXPECT_EQ(player.currentPosition, 0.0);
}

TEST_F(Controls, ButtonClicksPauseAndResumeWhateverTheGraphAnswers) {
    // The button's handle travels in lParam; the last command below carries none there and must
    // change nothing.
    const auto click = [] { return OnCommand(kMainWindow, WM_COMMAND, 5, reinterpret_cast<LPARAM>(kButton)); };
    EXPECT_EQ(click(), 0);
    EXPECT_FALSE(player.isPlaying);
    EXPECT_EQ(click(), 0);
    EXPECT_TRUE(player.isPlaying);
    EXPECT_EQ(control.calls, (std::vector<char>{'P', 'R'}));
    EXPECT_EQ(OnCommand(kMainWindow, WM_COMMAND, 7, 0), 0);
    EXPECT_TRUE(player.isPlaying) << "another sender is not the button";
    EXPECT_EQ(control.calls.size(), 2u);
}

TEST_F(Controls, MuteSwitchesBetweenSilenceAndFullVolume) {
    ToggleMute();
    EXPECT_TRUE(player.isMuted);
    ToggleMute();
    EXPECT_FALSE(player.isMuted);
    // Unmuting writes 0 because the volume step is still 0 here. The third toggle has no interface
    // to write to and so adds no entry.
    EXPECT_EQ(audio.volumes, (std::vector<LONG>{-10000, 0}));
    player.basicAudio = nullptr;
    ToggleMute();
    EXPECT_TRUE(player.isMuted) << "the state changes without an audio interface too";
}

TEST(Volume, StepsAreTwoDecibelsDownToMinusSixtyThenSilenceAndLevelsGoToTheNearest) {
    EXPECT_EQ(VolumeOfStep(0), 0);
    EXPECT_EQ(VolumeOfStep(3), -600);
    EXPECT_EQ(VolumeOfStep(30), -6000);
    EXPECT_EQ(VolumeOfStep(31), -10000);
    struct Case {
        LONG volume;
        int32_t step;
    };
    // A step is 200 hundredths: -699 is 3.495 steps and gives 3, -701 is 3.505 and gives 4. -6100
    // would round to 31, but 31 is kept for silence, so it stays at 30.
    const Case cases[] = {
        {0, 0},      {500, 0},     {-99, 0},     {-100, 1},  // halfway rounds away from 0 dB
        {-602, 3},   {-699, 3},    {-701, 4},    {-5900, 30}, {-6000, 30}, {-6100, 30},
        {-9999, 30},  // any level above silence sounds
        {-10000, 31}, {-20000, 31},
    };
    for (const Case& c : cases) EXPECT_EQ(StepNearest(c.volume), c.step) << c.volume;
}

// The keys' steps reach the device as hundredths of a decibel, never above 0 dB nor below
// silence.
TEST_F(Controls, VolumeStepsGoToTheDeviceWithinFullAndSilence) {
    // Steps count downwards from full volume, so a positive change lowers volumeStep. Each call
    // writes even when the limit leaves the step alone, hence the leading 0 and the second -10000
    // in the list at the end.
    ChangeVolume(1);
    EXPECT_EQ(player.volumeStep, 0) << "nothing above 0 dB";
    for (int i = 0; i < 3; ++i) ChangeVolume(-1);
    EXPECT_EQ(player.volumeStep, 3);
    ChangeVolume(-40);
    EXPECT_EQ(player.volumeStep, 31);
    ChangeVolume(-1);
    ChangeVolume(1);
    EXPECT_EQ(player.volumeStep, 30);
    SetVolumeNear(-602);
    EXPECT_EQ(audio.volumes, (std::vector<LONG>{0, -200, -400, -600, -10000, -10000, -6000, -600}));
}

// Muted is silence whatever the volume; a change while muted is kept for the unmute.
TEST_F(Controls, UnmutingReturnsToTheVolumeAsItWasLastSetAlsoWhileMuted) {
    ChangeVolume(-2);
    ToggleMute();
    // Neither this change nor the next reaches the device; the list has three writes, and the
    // unmute sends only the latest volume, -1000, which is step 5.
    ChangeVolume(-1);
    SetVolumeNear(-1000);
    EXPECT_TRUE(player.isMuted) << "a change keeps the mute";
    ToggleMute();
    EXPECT_EQ(audio.volumes, (std::vector<LONG>{-400, -10000, -1000}));
    EXPECT_EQ(PlayedVolume(), -1000);
}

// The next file of a run starts at the volume the user left, muted or not.
TEST_F(Controls, TheVolumeLastsForTheWholeRunAndReachesEachNewGraph) {
    ChangeVolume(-3);
    ToggleMute();
    // The reset ends the mute but keeps the step, so the next graph gets -600 instead of silence.
    ResetWindowState();
    EXPECT_EQ(player.volumeStep, 3);
    EXPECT_FALSE(player.isMuted);
    player.basicAudio = &audio;
    ApplyRunVolume();
    EXPECT_EQ(audio.volumes, (std::vector<LONG>{-600, -10000, -600}));
    player.volumeStep = 0;
    ApplyRunVolume();
    EXPECT_EQ(audio.volumes.size(), 3u) << "a new graph plays at full volume by itself";
}

// A notch of 120 is a step, away from the user up; finer turns add up to notches.
TEST_F(Controls, WheelNotchesOnTheVideoStepTheVolume) {
    // The signed turn sits in the high word, so the cast to WORD must keep its bit pattern.
    const auto turn = [](int16_t delta) { return OnMouseWheel(MAKEWPARAM(0, static_cast<WORD>(delta))); };
    EXPECT_EQ(turn(-240), 0);
    EXPECT_EQ(player.volumeStep, 2);
    turn(60);
    EXPECT_EQ(player.volumeStep, 2) << "half a notch";
    turn(60);
    EXPECT_EQ(player.volumeStep, 1);
    // The rest carries over: -100 makes no notch, -200 makes one and leaves -80, and -40 more
    // completes the second. The earlier turn of -240 was two notches but a single write.
    turn(-100);
    turn(-100);
    turn(-40);
    EXPECT_EQ(player.volumeStep, 3);
    EXPECT_EQ(audio.volumes, (std::vector<LONG>{-400, -200, -400, -600}));
}

// The third is cut to a whole number before it is doubled: 320 / 3 = 106 gives 212 and 241 / 3 =
// 80 gives 160, so 400 becomes 188 and 250 becomes 90. Both directions use the same amounts, which
// is why a second click restores the edges exactly.
TEST_F(Controls, SizeToggleMovesTheRightAndBottomEdgesByTwoThirdsAndBack) {
    struct Case {
        int32_t videoWidth, videoHeight;
        bool startSmall;
        RECT afterFirst;
    };
    // Width floor 280: 280 / 3 = 93, so 186; 64 x 48 video: 48 / 3 = 16, so 32.
    const Case cases[] = {
        {0, 0, false, {100, 50, 214, 250}},
        {64, 48, false, {100, 50, 214, 218}},
        {64, 48, true, {100, 50, 586, 282}},
        {320, 241, false, {100, 50, 188, 90}},
    };
    for (const Case& c : cases) {
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        player.isSmall = c.startSmall;
        // Every case starts from the same 300 x 200 rectangle; only its right and bottom edges may
        // move.
        player.homeRect = {100, 50, 400, 250};
        EXPECT_EQ(OnRButtonUp(kMainWindow, WM_RBUTTONUP, 0, 0), 0);
        EXPECT_EQ(player.homeRect.left, c.afterFirst.left);
        EXPECT_EQ(player.homeRect.top, c.afterFirst.top);
        EXPECT_EQ(player.homeRect.right, c.afterFirst.right) << c.videoWidth << " x " << c.videoHeight;
        EXPECT_EQ(player.homeRect.bottom, c.afterFirst.bottom) << c.videoWidth << " x " << c.videoHeight;
        EXPECT_EQ(player.isSmall, !c.startSmall);
        OnRButtonUp(kMainWindow, WM_RBUTTONUP, 0, 0);
        EXPECT_EQ(player.homeRect.right, 400);
        EXPECT_EQ(player.homeRect.bottom, 250);
    }
}

// The mode is read afresh at each press, and the second press turns full screen off because the
// fake reports what the first one wrote.
TEST_F(Controls, AltEnterSwitchesFullScreenOnAndOffWithVideo) {
    EXPECT_EQ(AltEnter(), 0);
    EXPECT_EQ(AltEnter(), 0);
    EXPECT_EQ(video.writes, (std::vector<LONG>{OATRUE, OAFALSE}));
    EXPECT_EQ(video.reads, 2);
}

TEST_F(Controls, AltEnterSwitchesFullScreenOnWhenTheModeCannotBeRead) {
    video.readFails = true;
    // The mode really is on, yet the expected write is OATRUE: a failed read counts as not being
    // in full screen.
    video.mode = OATRUE;
    AltEnter();
    EXPECT_EQ(video.writes, std::vector<LONG>{OATRUE});
}

// Without video the handler must not even read the mode, hence the check on `reads` as well as on
// `writes`.
TEST_F(Controls, AltEnterWithoutVideoAndOtherSystemKeysLeaveTheVideoWindowAlone) {
    player.hasVideo = false;
    EXPECT_EQ(AltEnter(), 0);
    player.hasVideo = true;
    EXPECT_EQ(OnSysKeyDown(kMainWindow, WM_SYSKEYDOWN, 0x73, 0), 0);  // Alt+F4
    EXPECT_EQ(video.reads, 0);
    EXPECT_TRUE(video.writes.empty());
}
