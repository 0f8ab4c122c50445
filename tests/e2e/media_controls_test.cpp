// The desktop's media controls: the player run in this process on a private X desktop and a
// private session bus, driven by real clients (playerctl, dbus-send) as a desktop drives it,
// with its state read on its GUI thread to see that the window agrees with the bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/screensaver.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/player_state.h"
#include "platform/win32/windows/window_object.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/film_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/session_bus.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The default rate of MakeAudio and the rate of MakeVideo's sound; the seek test asks for 8000
// instead.
constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 4;

// Whether the X server's screen saver has come on (blanked the screen).
bool XScreenSaverOn(const std::string& display) {
    // A connection of its own, apart from the player's, so the answer is the server's and not the
    // player's view of it.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The cookie goes straight into the reply call, which blocks for the round trip. With a null
    // error pointer a failed query comes back only as a null reply.
    xcb_screensaver_query_info_reply_t* info =
        xcb_screensaver_query_info_reply(connection, xcb_screensaver_query_info(connection, screen->root), nullptr);
    // A null reply counts as not on. The reply is allocated with malloc by xcb and belongs to the
    // caller, hence the free below, which accepts null as well.
    const bool on = info != nullptr && info->state == XCB_SCREENSAVER_STATE_ON;
    std::free(info);
    xcb_disconnect(connection);
    return on;
}

// Fixture that puts a private session bus in place before a test starts the player, then gives the
// tests command-line clients aimed at that one player. A test makes its media, calls Start, hands
// its script to Drive and checks the exit code of Run; the script compares what the bus says with
// what the window and the graph say.
class MediaControls : public InProcessPlayerTest {
protected:
    void SetUp() override {
        InProcessPlayerTest::SetUp();
        // The base class can end the set-up early; nothing may be built on it then.
        if (SetUpEnded()) return;
        bus = SessionBus::Start(scratch.Path());
        ASSERT_TRUE(bus);
        // Must come before Start: the player lives in this process and the clients are given no
        // address on their command lines, so both look the bus up in the environment. The final 1
        // replaces the address of a desktop session the tests may be run from.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        // The process id is the test's own, since the player runs inside it.
        name = "org.mpris.MediaPlayer2.lumora.instance" + std::to_string(getpid());
    }

    // Writes the tagged WAV file and also decodes it into `reference`, which the pause test
    // compares with what was played. Failures are recorded without stopping, so the path comes
    // back even then.
    std::string MakeAudio(double seconds, int rate = kRate) {
        const std::string path = scratch.File("song.wav");
        MediaRecipe recipe = AudioRecipe("wav", "pcm_s16le", "", rate, 2, seconds);
        recipe.tags = {{"title", "Quiet song"}, {"artist", "Someone"}};
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        EXPECT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        return path;
    }

    // An empty `audioEncoder` makes a video without a sound track. Unlike MakeAudio this leaves
    // `reference` empty.
    std::string MakeVideo(double seconds, const char* audioEncoder = "aac") {
        const std::string path = scratch.File("clip.mp4");
        MediaRecipe recipe = AudioRecipe("mp4", audioEncoder, "", kRate, 2, seconds);
        recipe.withVideo = true;
        recipe.videoSeconds = seconds;
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return path;
    }

    // Runs a command line to its end; the exit code is -1 when it failed.
    ShellRun Shell(const std::string& line) { return RunShell(scratch, line); }
    // The player's name as playerctl takes it.
    std::string PlayerctlName() const { return name.substr(std::strlen("org.mpris.MediaPlayer2.")); }
    // playerctl on this player; its output without the line end.
    std::string Playerctl(const std::string& arguments) {
        // Naming the instance with -p keeps playerctl from choosing a player itself. A non-zero
        // exit is recorded as a test failure here, so callers need only look at the text.
        ShellRun run = Shell("playerctl -p " + PlayerctlName() + " " + arguments);
        EXPECT_EQ(run.exitCode, 0) << "playerctl " << arguments;
        // Only the one final line end is dropped, so callers can compare the rest exactly.
        if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
        return run.out;
    }
    // dbus-send to the player's object, the reply printed.
    std::string DbusSend(const std::string& arguments) {
        // With --print-reply dbus-send waits for the answer and exits non-zero on an error reply,
        // so once this returns the player has answered the call.
        const ShellRun run = Shell("dbus-send --session --print-reply --dest=" + name + " /org/mpris/MediaPlayer2 " + arguments);
        EXPECT_EQ(run.exitCode, 0) << "dbus-send " << arguments;
        return run.out;
    }
    // Returns the whole printed reply, type and value among other text, which is why callers look
    // for a substring such as "boolean true" and not for equality.
    std::string Property(const std::string& interfaceName, const std::string& property) {
        return DbusSend("org.freedesktop.DBus.Properties.Get string:" + interfaceName + " string:" + property);
    }

    // Starts the stand-in screen saver on the bus; its record of calls, "ready" first.
    void StartScreenSaver() {
        screenSaverLog = scratch.File("screen_saver.log");
        screenSaver = ChildProcess::Start({LUMORA_SCREEN_SAVER_STANDIN, screenSaverLog});
        // Waiting for "ready" before the player starts ensures that its first Inhibit finds the
        // service on the bus.
        ASSERT_TRUE(WaitUntil([&] { return ScreenSaverCalls() == "ready\n"; }, 10s));
    }
    std::string ScreenSaverCalls() { return ReadFileText(screenSaverLog); }
    // Compares the entire log, so a call too many or out of order fails just as a missing one
    // does.
    bool ScreenSaverRecords(const std::string& calls) {
        return WaitUntil([&] { return ScreenSaverCalls() == "ready\n" + calls; });
    }

    // Declared before `screenSaver`, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<SessionBus> bus;
    ChildProcess screenSaver;
    std::string screenSaverLog;
    // The full bus name; PlayerctlName cuts the common MPRIS prefix off it.
    std::string name;
    // Filled by MakeAudio only.
    DecodedAudio reference;
};

}  // namespace

// The pause is silence on the device and the play glyph on the button; a client following
// the status hears of the pause, and of the resume made with the keyboard.
TEST_F(MediaControls, PlayPausePausesWithSilenceAndThePlayGlyphThenResumes) {
    const std::string path = MakeAudio(3.0);
    InProcessPlayer& lumora = Start(path);
    // Set by the driver's script and read after Run has returned, so they have to live outside the
    // lambda.
    Clock::time_point paused;
    Clock::time_point resumed;
    const std::string followed = scratch.File("followed.txt");
    ChildProcess follower;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.5; }, 10s));
        EXPECT_EQ(Playerctl("status"), "Playing");
        // `exec` replaces the shell with playerctl, so the child held in `follower` is playerctl
        // itself and not a shell with playerctl below it.
        follower = ChildProcess::Start({"sh", "-c", "exec playerctl -p " + PlayerctlName() + " --follow status >" + ShellQuoted(followed)});
        // The first line shows that the follower is listening; pausing before that could lose the
        // change from its output.
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(followed) == "Playing\n"; }));
        Playerctl("play-pause");
        ASSERT_TRUE(ButtonShows(u"＞"));
        // Taken once the glyph has changed, as `resumed` is below, so that the delay in seeing the
        // change falls on both ends and largely cancels out of the difference.
        paused = Clock::now();
        EXPECT_FALSE(Gui([] { return player.isPlaying; }));
        EXPECT_EQ(Playerctl("status"), "Paused");
        // Makes the silence long enough to be told from a short gap.
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        ASSERT_TRUE(ButtonShows(u"∥"));
        resumed = Clock::now();
        EXPECT_EQ(Playerctl("status"), "Playing");
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(followed) == "Playing\nPaused\nPlaying\n"; })) << ReadFileText(followed);
        // The recording has to run out, so that the comparison after Run has the sound up to its
        // end.
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s)) << "plays on to the end";
    });
    EXPECT_EQ(lumora.Run(), 0);

    // What was played must be the reference with a single silence in it, about as long as the time
    // between the two glyph changes.
    ExpectPlayedWithOnePause(reference, Seconds(resumed - paused));
}

// Paused, the position moves only by the seeks, so each can be checked to the graph's 100 ns;
// each seek, from the bus or the keys, is announced with the Seeked signal.
TEST_F(MediaControls, SeekAndSetPositionMoveThePositionTextAndStopGoesToTheStart) {
    // Twelve seconds leave room for the furthest seek, to 9.25 s, and still put the 60 s request
    // past the end.
    const std::string path = MakeAudio(12.0, 8000);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        const std::string seeks = scratch.File("seeks.txt");
        ChildProcess monitor = ChildProcess::Start(
            {"sh", "-c", "exec dbus-monitor --session \"type='signal',member='Seeked'\" >" + ShellQuoted(seeks)});
        // The monitor has to be listening before the first seek, or its signal would be missing
        // from the file.
        ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(seeks).empty(); })) << "the monitor is on the bus";
        Playerctl("pause");
        ASSERT_TRUE(ButtonShows(u"＞"));
        ASSERT_TRUE(WaitForGui(PolledTheGraph));
        // Read only when paused: in a running graph the value would be out of date before the
        // first seek.
        const double start = GraphPosition();
        // Waits for the window's text first and then reads the graph once. The tolerance of 1e-6 s
        // is ten of the graph's 100 ns units.
        const auto expectAt = [&](double position, const char* what) {
            EXPECT_TRUE(WaitForGui([&] { return WindowText(player.positionEdit) == PositionTextOf(position); }))
                << what << ": " << position;
            EXPECT_NEAR(GraphPosition(), position, 1e-6) << what;
        };
        // A number with a sign behind it is a relative Seek, a bare number an absolute
        // SetPosition, so both methods of the interface are exercised.
        Playerctl("position 2+");
        expectAt(start + 2.0, "Seek forward");
        Playerctl("position 0.5-");
        expectAt(start + 1.5, "Seek back");
        Playerctl("position 4.25");
        expectAt(4.25, "SetPosition");
        EXPECT_EQ(Playerctl("position"), "4.250000");
        // Positions on the bus are in microseconds. The first call names a track that is not the
        // current one with a valid place, 1 s; the second names the right track with 60 s, beyond
        // the 12 s recording.
        DbusSend("org.mpris.MediaPlayer2.Player.SetPosition objpath:/some/other/track int64:1000000");
        DbusSend("org.mpris.MediaPlayer2.Player.SetPosition objpath:/org/lumora/Lumora/track/1 int64:60000000");
        // Nothing is meant to happen, so there is no change to wait for; the pause gives a wrong
        // seek time to show.
        std::this_thread::sleep_for(300ms);
        EXPECT_NEAR(GraphPosition(), 4.25, 1e-6) << "another track and a place past the end are ignored";
        // Right goes 5 s on: 4.25 + 5 = 9.25.
        ASSERT_TRUE(RunXdotool(*session, {"key", "Right"}));
        expectAt(9.25, "the keys go on from where the bus left it");
        // The signal carries microseconds, so 4.25 s appears as 4250000. These two targets are
        // known beforehand, unlike those counted from `start`.
        for (const char* position : {"int64 4250000", "int64 9250000"}) {
            EXPECT_TRUE(WaitUntil([&] { return ReadFileText(seeks).find(position) != std::string::npos; }))
                << "Seeked " << position << " from the bus and from the key:\n" << ReadFileText(seeks);
        }
        // Played again first, so that Stop has a running graph to act on and the glyph has
        // something to change from.
        Playerctl("play");
        ASSERT_TRUE(ButtonShows(u"∥"));
        Playerctl("stop");
        ASSERT_TRUE(ButtonShows(u"＞"));
        expectAt(0.0, "Stop");
        // The button shows the same glyph for paused and stopped; only the status on the bus tells
        // them apart.
        EXPECT_EQ(Playerctl("status"), "Stopped") << "a stop, not a pause";
        Playerctl("play");
        ASSERT_TRUE(ButtonShows(u"∥"));
        EXPECT_EQ(Playerctl("status"), "Playing");
        // The graph is running again, so the position is bounded and not compared exactly; going
        // on from 9.25 s would exceed the bound.
        EXPECT_LT(GraphPosition(), 1.0) << "from the start";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The tags the window shows, the file's URL and length; Quit closes as the user would.
TEST_F(MediaControls, MetadataCarriesTheTagsAndQuitCloses) {
    const std::string path = MakeAudio(8.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        // The track id is the one that SetPosition has to name in the seek test.
        EXPECT_EQ(Playerctl("metadata --format '{{xesam:title}}|{{xesam:artist}}|{{xesam:url}}|{{mpris:trackid}}'"),
                  "Quiet song|Someone|file://" + path + "|'/org/lumora/Lumora/track/1'");
        const double duration = Gui([] { return player.duration; });
        // The length is in whole microseconds: 8.0 s would read 8000000.
        EXPECT_EQ(Playerctl("metadata mpris:length"), std::to_string(std::llround(duration * 1e6)));
        // The quotes are part of the text looked for, so a longer id that merely contains this one
        // does not match.
        EXPECT_THAT(Property("org.mpris.MediaPlayer2", "DesktopEntry"), testing::HasSubstr("\"" LUMORA_APP_ID "\""));
        // The X window id, which xprop needs. WM_CLASS prints as instance, then class, so matching
        // the end of the line tests the class.
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        EXPECT_THAT(Shell("xprop -display " + session->Display() + " -id " + std::to_string(native) + " WM_CLASS").out,
                    testing::EndsWith(", \"" LUMORA_APP_ID "\"\n"))
            << "the window's class is the desktop entry's StartupWMClass";
        // Sound alone has no picture to enlarge, and a single file has no next one.
        EXPECT_THAT(Property("org.mpris.MediaPlayer2", "CanSetFullscreen"), testing::HasSubstr("boolean false"));
        EXPECT_THAT(Property("org.mpris.MediaPlayer2.Player", "CanGoNext"), testing::HasSubstr("boolean false"));
        EXPECT_THAT(Property("org.mpris.MediaPlayer2.Player", "CanSeek"), testing::HasSubstr("boolean true"));

        DbusSend("org.mpris.MediaPlayer2.Quit");
        // Three seconds is well short of the 8 s recording, which helps tell a quit from simply
        // reaching the end.
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 3s));
    });
    EXPECT_EQ(lumora.Run(), 0);
    // Lists whatever players are on the private bus. It goes through Shell because Playerctl would
    // name the player that has gone and insist on a zero exit code.
    EXPECT_EQ(Shell("playerctl -l").out, "") << "the name is gone with the player";
}

// Volume is the amplitude of the player's volume step: a value set goes to the nearest step
// and reads back as that step's amplitude, 0.0 is silence (not the mute), values beyond the
// range are its ends and NaN changes nothing. While muted it reads 0.0, a value set changes
// the level unmuting returns to, and every change is announced to a client following it.
TEST_F(MediaControls, VolumeTakesTheNearestStepAndReadsItBack) {
    const std::string path = MakeAudio(20.0);
    InProcessPlayer& lumora = Start(path);
    const std::string followed = scratch.File("followed.txt");
    ChildProcess follower;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        // The keys sent by xdotool below go to the active window.
        ASSERT_TRUE(client->Activate(native));
        EXPECT_EQ(Playerctl("volume"), "1.000000");
        follower = ChildProcess::Start({"sh", "-c", "exec playerctl -p " + PlayerctlName() + " --follow volume >" + ShellQuoted(followed)});
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(followed) == "1.000000\n"; }));
        // Sends the number to the property directly, so that NaN and values out of range reach the
        // player without playerctl's own handling in between.
        const auto setVolume = [&](const std::string& value) {
            DbusSend("org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:Volume variant:double:" + value);
        };
        // Waits for step and mute together, since several cases below turn on one changing while
        // the other stays.
        const auto stepIs = [&](int32_t step, bool muted) {
            return WaitForGui([&] { return player.volumeStep == step && player.isMuted == muted; });
        };

        // Steps are 2 dB apart, counted down from 0 dB: step 3 is -6 dB, 10^(-6/20) = 0.501187,
        // and step 4 is -8 dB, 0.398107. Step 30 is -60 dB, 0.001, and step 31 is silence.
        Playerctl("volume 0.5");
        EXPECT_TRUE(stepIs(3, false)) << "0.5 is -6.02 dB: the -6 dB step";
        EXPECT_EQ(Playerctl("volume"), "0.501187");
        ASSERT_TRUE(RunXdotool(*session, {"key", "9"}));
        EXPECT_TRUE(stepIs(4, false));
        EXPECT_EQ(Playerctl("volume"), "0.398107") << "a step of the keys is on the bus too";
        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        EXPECT_TRUE(stepIs(4, true));
        EXPECT_EQ(Playerctl("volume"), "0.000000") << "muted";
        Playerctl("volume 0.9");
        EXPECT_TRUE(stepIs(0, true)) << "-0.9 dB is nearest 0 dB, and the player stays muted";
        // Muted and silent both read 0.0 on the bus; the button's font, small when muted and
        // normal otherwise, shows which it is.
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.smallFont; }));
        EXPECT_EQ(Playerctl("volume"), "0.000000");
        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        EXPECT_TRUE(stepIs(0, false));
        EXPECT_EQ(Playerctl("volume"), "1.000000") << "unmuted to the level set while muted";
        Playerctl("volume 0");
        EXPECT_TRUE(stepIs(31, false)) << "silence, not the mute";
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.normalFont; }));
        EXPECT_EQ(Playerctl("volume"), "0.000000");
        setVolume("1.5");
        EXPECT_TRUE(stepIs(0, false));
        setVolume("0.001");
        EXPECT_TRUE(stepIs(30, false)) << "-60 dB";
        setVolume("nan");
        setVolume("-0.5");
        EXPECT_TRUE(stepIs(31, false)) << "NaN left it, a negative value is silence";
        // While muted, setting 0.9 adds no line, because the value stays 0.0; the 1.000000 after
        // the first zero is the unmuting. The last four lines are 0, 1.5 cut to full, 0.001 and
        // -0.5. A NaN taken as full volume, say, would put another line before the last.
        EXPECT_TRUE(WaitUntil([&] {
            return ReadFileText(followed) == "1.000000\n0.501187\n0.398107\n0.000000\n1.000000\n0.000000\n1.000000\n0.001000\n0.000000\n";
        })) << ReadFileText(followed);
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// A video without sound has no volume in its graph, yet the player has one and mutes all the
// same; the bus once said 1.0 throughout.
TEST_F(MediaControls, TheVolumeIsThePlayersAlsoWithoutSound) {
    const std::string path = MakeVideo(8.0, "");
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        // Fatal, because with a sound track the test would no longer cover its case.
        ASSERT_FALSE(Gui([] { return player.hasAudio; }));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        ASSERT_TRUE(client->Activate(native));
        EXPECT_EQ(Playerctl("volume"), "1.000000");
        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        ASSERT_TRUE(WaitForGui([] { return player.isMuted; }));
        EXPECT_EQ(Playerctl("volume"), "0.000000") << "a mute from the keyboard is on the bus too";
        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        ASSERT_TRUE(WaitForGui([] { return !player.isMuted; }));
        EXPECT_EQ(Playerctl("volume"), "1.000000");
        Playerctl("volume 0.5");
        // The same step and amplitude as for a file with sound.
        ASSERT_TRUE(WaitForGui([] { return player.volumeStep == 3; }));
        EXPECT_EQ(Playerctl("volume"), "0.501187");
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The language of the sound track that plays is in the metadata, and follows a switch.
TEST_F(MediaControls, MetadataCarriesTheLanguageOfTheTrackThatPlays) {
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.seconds = 8.0;
    // The first track is the one that plays at the start, so "eng" is expected before the switch.
    recipe.audio = {Tone(300.0, "eng"), Tone(900.0, "ger")};
    const std::string path = scratch.File("film.mkv");
    std::string error;
    ASSERT_TRUE(WriteFilm(path, recipe, &error)) << error;
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        EXPECT_EQ(Playerctl("metadata xesam:language"), "eng");
        const std::string followed = scratch.File("followed.txt");
        ChildProcess follower = ChildProcess::Start(
            {"sh", "-c", "exec playerctl -p " + PlayerctlName() + " --follow metadata xesam:language >" + ShellQuoted(followed)});
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(followed) == "eng\n"; }));
        // `numbersign` is X's name for the # key, which switches the sound track; with two tracks
        // one press reaches the second.
        ASSERT_TRUE(RunXdotool(*session, {"key", "numbersign"}));
        EXPECT_TRUE(WaitUntil([&] { return ReadFileText(followed) == "eng\nger\n"; })) << "announced: " << ReadFileText(followed);
        EXPECT_EQ(Playerctl("metadata xesam:language"), "ger");
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// With video the bus can switch full screen, through the same handler as Alt+Enter.
TEST_F(MediaControls, FullscreenIsSetThroughTheBusWithVideo) {
    const std::string path = MakeVideo(6.0);
    InProcessPlayer& lumora = Start(path);
    // Reads the player's state directly, so it has to run on the GUI thread, through WaitForGui.
    // The starting value is neither OATRUE (-1) nor OAFALSE (0), so a call that failed to write it
    // cannot pass for either.
    const auto fullScreenMode = [] {
        LONG mode = 12345;
        player.videoWindow->get_FullScreenMode(&mode);
        return mode;
    };
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        EXPECT_THAT(Property("org.mpris.MediaPlayer2", "CanSetFullscreen"), testing::HasSubstr("boolean true"));
        const std::string set = "org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2 string:Fullscreen ";
        DbusSend(set + "variant:boolean:true");
        EXPECT_TRUE(WaitForGui([&] { return fullScreenMode() == OATRUE; }));
        EXPECT_THAT(Property("org.mpris.MediaPlayer2", "Fullscreen"), testing::HasSubstr("boolean true"));
        DbusSend(set + "variant:boolean:false");
        EXPECT_TRUE(WaitForGui([&] { return fullScreenMode() == OAFALSE; }));
        // Going into full screen and back must not have paused playback.
        EXPECT_TRUE(Gui([] { return player.isPlaying; }));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Playing video holds the screen awake both ways: the desktop's screen saver through the bus,
// the X server's own (here set to come on after a second without input) by suspending it; a
// pause, and the end, let it sleep.
TEST_F(MediaControls, TheScreenStaysAwakeWhileAVideoPlays) {
    // Before Start, so that the log holds the player's calls from the beginning.
    StartScreenSaver();
    const std::string path = MakeVideo(10.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        // The application's name, the reason and the number that the matching UnInhibit must give
        // back.
        const std::string first = "Inhibit Lumora Playing a video 1\n";
        EXPECT_TRUE(ScreenSaverRecords(first)) << ScreenSaverCalls();
        ASSERT_EQ(Shell("xset -display " + session->Display() + " s 1 1").exitCode, 0);
        std::this_thread::sleep_for(2500ms);  // more than the second the saver waits
        EXPECT_FALSE(XScreenSaverOn(session->Display()));
        Playerctl("pause");
        EXPECT_TRUE(ScreenSaverRecords(first + "UnInhibit 1\n")) << ScreenSaverCalls();
        // Also shows that the one-second setting works, without which finding the saver off during
        // playback would prove nothing.
        EXPECT_TRUE(WaitUntil([&] { return XScreenSaverOn(session->Display()); }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        const std::string second = first + "UnInhibit 1\nInhibit Lumora Playing a video 2\n";
        EXPECT_TRUE(ScreenSaverRecords(second)) << ScreenSaverCalls();
        // The key press is input and resets the saver's timer itself, so the wait must again be
        // longer than the saver's second.
        std::this_thread::sleep_for(2500ms);
        EXPECT_FALSE(XScreenSaverOn(session->Display()));
    });
    EXPECT_EQ(lumora.Run(), 0);
    // Read after Run has returned: the second inhibition, with its new number, is released on
    // closing without a pause before it.
    EXPECT_TRUE(ScreenSaverRecords("Inhibit Lumora Playing a video 1\nUnInhibit 1\nInhibit Lumora Playing a video 2\n"
                                   "UnInhibit 2\n"))
        << "closing lets the screen sleep: " << ScreenSaverCalls();
}

TEST_F(MediaControls, SoundAloneLetsTheScreenSleep) {
    StartScreenSaver();
    const std::string path = MakeAudio(1.5);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.5; }, 10s));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s));
    });
    EXPECT_EQ(lumora.Run(), 0);
    // Compared after the player has gone, so a request made at the start, during playback or on
    // closing would be in the log.
    EXPECT_EQ(ScreenSaverCalls(), "ready\n");
}
