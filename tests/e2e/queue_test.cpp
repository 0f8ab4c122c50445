// Several files in one run, as the desktop hands them over (`lumora --desktop FILE...`): each
// plays in a window of its own, one after another, with the amplifier's gain carried from one
// to the next; the keys move through the queue and a user's close ends it. The sound of the
// whole run goes through a FIFO, since the disk driver starts its file afresh for each file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/player_state.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/fifo_capture.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player.h"
#include "tests/support/player_process.h"
#include "tests/support/session_bus.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_drag.h"
#include "tests/support/x_session_test.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 22050;
constexpr size_t kFrameBytes = 4;  // stereo, 16-bit

struct SoundingRuns {
    std::vector<uint8_t> frames;  // every frame that sounds, in order
    std::vector<size_t> joints;   // where, in those frames, a silence stood between two runs
};

// Takes the played bytes apart at their silences. The test signal never has a silent frame,
// so a silence inside what sounds can only stand between two files.
SoundingRuns SplitAtSilences(const std::vector<uint8_t>& played) {
    SoundingRuns runs;
    bool silentBefore = false;
    for (size_t at = 0; at + kFrameBytes <= played.size(); at += kFrameBytes) {
        bool silent = true;
        for (size_t i = 0; i < kFrameBytes; ++i) silent = silent && played[at + i] == 0;
        if (silent) {
            silentBefore = !runs.frames.empty();
            continue;
        }
        if (silentBefore) runs.joints.push_back(runs.frames.size() / kFrameBytes);
        silentBefore = false;
        runs.frames.insert(runs.frames.end(), played.begin() + static_cast<ptrdiff_t>(at),
                           played.begin() + static_cast<ptrdiff_t>(at + kFrameBytes));
    }
    return runs;
}

// Standard error without the lines SDL's disk driver prints as it opens its file.
std::string WithoutDiskDriverNotices(const std::string& text) {
    std::string kept;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end + 1 - start);
        if (line.rfind("CRITICAL: ", 0) != 0) kept += line;
    }
    return kept + text.substr(start);
}

WindowObject* Own(HWND window) { return WindowTable::Instance().Find(window); }

class Queue : public XSessionTest {
protected:
    // A file of the test signal; its decoded samples join the reference of the whole run.
    std::string Make(const std::string& name, double seconds) {
        const std::string path = scratch.File(name);
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", kRate, 2, seconds), &error)) << error;
        DecodedAudio decoded;
        EXPECT_TRUE(DecodeReferenceAudio(path, &decoded, &error)) << error;
        if (run.bytes.empty()) run = decoded;
        else run.bytes.insert(run.bytes.end(), decoded.bytes.begin(), decoded.bytes.end());
        fileEnds.push_back(run.bytes.size() / kFrameBytes);
        return path;
    }

    // The player in this process on the session's display, playing `files` as the desktop
    // would start it.
    InProcessPlayer& StartInProcess(const std::vector<std::string>& files) {
        session->UseAsDefaultDisplay();
        std::vector<std::string> arguments{"lumora", "--desktop"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        inProcess = std::make_unique<InProcessPlayer>(arguments);
        return *inProcess;
    }
    template <class Condition>
    bool WaitForGui(Condition condition, std::chrono::milliseconds timeout = 10s) {
        return inProcess->WaitOnGuiThread(condition, timeout);
    }
    // From the driver: the file at `index` plays in its window, which has the keyboard.
    bool Playing(int32_t index) {
        const bool playing = WaitForGui([index] {
            return player.queue.CurrentIndex() == index && player.isPlaying && player.currentPosition > 0.2;
        });
        const uint32_t native = inProcess->ReadOnGuiThread([] { return Own(player.mainWindow)->NativeId(); });
        return playing && WaitUntil([&] { return client->ActiveWindow() == native; });
    }
    HWND MainWindow() { return inProcess->ReadOnGuiThread([] { return player.mainWindow; }); }
    std::string CurrentPath() {
        return inProcess->ReadOnGuiThread([] {
            const std::u16string path(MediaPath(), static_cast<size_t>(MediaPathLength()));
            return std::string(path.begin(), path.end());
        });
    }
    bool Key(const std::string& key) { return RunXdotool(*session, {"key", key}); }

    ScratchDirectory scratch;
    DecodedAudio run;              // every file's samples, in the order of the queue
    std::vector<size_t> fileEnds;  // the frame at which each file ends in `run`
    std::unique_ptr<InProcessPlayer> inProcess;
};

}  // namespace

// The device hears the three files in turn, every sample once: the second and third go on
// from the gain state the file before left, exactly as one run of the stage over the three
// would, and silence stands only between files. The broken file between them is skipped
// with its line.
TEST_F(Queue, PlaysEachFileInTurnWithTheGainCarriedOnAndSkipsOneThatDoesNotPlay) {
    const std::string first = Make("first.wav", 1.0);
    const std::string second = Make("second.wav", 1.5);
    const std::string third = Make("third.wav", 0.7);
    std::ofstream(scratch.File("broken.wav")) << "not a media file\n";
    auto capture = FifoCapture::Start(scratch.File("played.fifo"));
    ASSERT_TRUE(capture);
    const ShellRun lumora = RunShell(
        scratch, "cd " + ShellQuoted(scratch.Path()) + " && " + session->DisplayVariable() +
                     " SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + ShellQuoted(capture->Path()) + " " +
                     ShellQuoted(LumoraBinary()) + " --desktop first.wav broken.wav second.wav third.wav");
    EXPECT_EQ(lumora.exitCode, 0);
    EXPECT_EQ(WithoutDiskDriverNotices(lumora.err), "lumora: broken.wav: the file is damaged or not a media file\n");

    const SoundingRuns played = SplitAtSilences(capture->Finish());
    const std::vector<uint8_t> expected = AmplifiedReference(run);
    EXPECT_EQ(played.frames.size(), expected.size()) << "every sample once";
    EXPECT_TRUE(played.frames == expected) << "the three files in order, the stage's state carried across";
    for (const size_t joint : played.joints) {
        EXPECT_TRUE(joint == fileEnds[0] || joint == fileEnds[1]) << "a silence inside a file, at frame " << joint;
    }
}

// `>` goes on to the next file and `<` back to the one before, or to the start of the file
// once it has played 5 s; neither goes past the ends of the queue. Closing the window ends
// the run, whatever was left.
TEST_F(Queue, TheKeysMoveThroughTheQueueAndClosingEndsIt) {
    const std::vector<std::string> files{Make("a.wav", 30.0), Make("b.wav", 30.0), Make("c.wav", 30.0)};
    InProcessPlayer& lumora = StartInProcess(files);
    UseDiskAudio(scratch.File("played.raw"));
    lumora.Drive([&] {
        ASSERT_TRUE(Playing(0));
        HWND first = MainWindow();
        ASSERT_TRUE(Key("less"));
        ASSERT_TRUE(Key("Right"));
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 5.0; }));
        EXPECT_EQ(MainWindow(), first) << "nothing comes before the first file";
        ASSERT_TRUE(Key("less"));
        EXPECT_TRUE(WaitForGui([] { return player.currentPosition < 1.0; })) << "back to the start";
        EXPECT_EQ(MainWindow(), first);

        ASSERT_TRUE(Key("greater"));
        ASSERT_TRUE(Playing(1));
        EXPECT_EQ(inProcess->ReadOnGuiThread([] { return std::string(MediaPath(), MediaPath() + MediaPathLength()); }),
                  std::string(files[1].begin(), files[1].end()));
        ASSERT_TRUE(Key("greater"));
        ASSERT_TRUE(Playing(2));
        HWND last = MainWindow();
        ASSERT_TRUE(Key("greater"));
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(WaitForGui([] { return !player.isPlaying; }));
        EXPECT_EQ(MainWindow(), last) << "nothing comes after the last file";
        ASSERT_TRUE(Key("less"));
        ASSERT_TRUE(Playing(1));
        ASSERT_TRUE(Key("q"));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }));
    });
    EXPECT_EQ(lumora.Run(), 0);
    EXPECT_EQ(player.queue.CurrentIndex(), 1) << "the close ended the run";
}

namespace {

// Files dragged from another program onto the window, as from a file manager.
TEST_F(Queue, FilesDroppedOnTheWindowPlayAtOnceInPlaceOfTheRestOfTheQueue) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string> files{Make("a.wav", 30.0), Make("b.wav", 30.0)};
    const std::string dropped = Make("dropped song.wav", 30.0);
    const std::string alsoDropped = Make("also.wav", 30.0);
    InProcessPlayer& lumora = StartInProcess(files);
    lumora.Drive([&] {
        ASSERT_TRUE(Playing(0));
        const std::unique_ptr<XDragSource> source = XDragSource::Connect(session->Display());
        ASSERT_TRUE(source);
        const auto dragOnto = [&](const std::string& list) {
            const uint32_t native = inProcess->ReadOnGuiThread([] { return Own(player.mainWindow)->NativeId(); });
            const XRect area = client->ClientRect(native).value_or(XRect{});
            return source->DragOnto(native, (area.left + area.right) / 2, (area.top + area.bottom) / 2, list);
        };
        const HWND first = MainWindow();
        EXPECT_EQ(dragOnto("https://example.org/a.mp3\r\nfile://elsewhere/b.wav\r\n"), DragOutcome::Refused)
            << "nothing local to play";
        EXPECT_EQ(dragOnto("https://example.org/a.mp3\r\nfile://" + scratch.Path() + "/dropped%20song.wav\r\nfile://" +
                           alsoDropped + "\r\n"),
                  DragOutcome::Dropped);
        ASSERT_TRUE(Playing(1));
        EXPECT_NE(MainWindow(), first);
        EXPECT_EQ(CurrentPath(), dropped);
        ASSERT_TRUE(Key("greater"));
        ASSERT_TRUE(Playing(2));
        EXPECT_EQ(CurrentPath(), alsoDropped);
        EXPECT_FALSE(inProcess->ReadOnGuiThread([] { return player.queue.HasNext(); })) << "b.wav was replaced";
        ASSERT_TRUE(Key("less"));
        ASSERT_TRUE(Playing(1));
        ASSERT_TRUE(Key("less"));
        ASSERT_TRUE(Playing(0));
        EXPECT_EQ(CurrentPath(), files[0]) << "the file the drop came on stays before the dropped ones";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The queue from the desktop's media controls, on a private session bus.
class QueueOnTheBus : public Queue {
protected:
    void SetUp() override {
        Queue::SetUp();
        if (SetUpEnded()) return;
        bus = SessionBus::Start(scratch.Path());
        ASSERT_TRUE(bus);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        name = "org.mpris.MediaPlayer2.lumora.instance" + std::to_string(getpid());
    }

    std::string MakeSong(const std::string& file, const std::map<std::string, std::string>& tags) {
        const std::string path = scratch.File(file);
        MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", 8000, 1, 30.0);
        recipe.tags = tags;
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return path;
    }

    ShellRun Shell(const std::string& line) { return RunShell(scratch, line); }
    std::string Playerctl(const std::string& arguments) {
        ShellRun run = Shell("playerctl -p " + name.substr(std::strlen("org.mpris.MediaPlayer2.")) + " " + arguments);
        EXPECT_EQ(run.exitCode, 0) << "playerctl " << arguments << ": " << run.err;
        if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
        return run.out;
    }
    ShellRun DbusSend(const std::string& arguments) {
        return Shell("dbus-send --session --print-reply --dest=" + name + " /org/mpris/MediaPlayer2 " + arguments);
    }
    std::string Property(const std::string& property) {
        return DbusSend("org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:" + property).out;
    }
    // From the driver: the file at `index` is playing (the keyboard does not matter here).
    bool PlayingFile(int32_t index) {
        return WaitForGui([index] {
            return player.queue.CurrentIndex() == index && player.isPlaying && player.currentPosition > 0.2;
        });
    }

    // Starts the stand-in of the desktop's file chooser portal, which answers with `answer`
    // (URIs, or "cancel"); its record of calls, "ready" first.
    void StartChooserPortal(const std::vector<std::string>& answer) {
        portalLog = scratch.File("portal.log");
        std::vector<std::string> command{LUMORA_FILE_CHOOSER_STANDIN, portalLog};
        command.insert(command.end(), answer.begin(), answer.end());
        portal = ChildProcess::Start(command);
        ASSERT_TRUE(WaitUntil([&] { return ReadFileText(portalLog) == "ready\n"; }, 10s));
    }
    // Closes the chooser dialog as it goes, should the driver end while the dialog still waits
    // for an answer: the run waits for it before anything else.
    struct DialogCloser {
        XClient& client;
        ~DialogCloser() {
            if (const uint32_t dialog = client.FindByCaption("Open media files")) client.RequestClose(dialog);
        }
    };
    // From the driver: Qt's own file dialog, once it is mapped and has the keyboard.
    bool ChooserDialogShown() {
        uint32_t dialog = 0;
        return WaitUntil([&] {
            dialog = client->FindByCaption("Open media files");
            return dialog != 0 && client->IsViewable(dialog) && client->ActiveWindow() == dialog;
        }, 10s);
    }

    std::unique_ptr<SessionBus> bus;
    std::string name;
    ChildProcess portal;
    std::string portalLog;
};

}  // namespace

// The player keeps its name while it goes from file to file, each one a track of its own
// with its tags; Next and Previous do what `>` and `<` do and say where they lead; a local
// file opened from the bus plays at once with the rest of the queue after it, and any other
// URI is refused; Stop stops.
TEST_F(QueueOnTheBus, NextPreviousOpenUriAndStopActOnTheQueue) {
    const std::string first = MakeSong("first.flac", {{"title", "One"}, {"album", "Quiet album"}, {"track", "1/3"}});
    const std::string second = MakeSong("second.flac", {{"title", "Two"}, {"track", "2"}});
    const std::string opened = MakeSong("opened song.flac", {});
    InProcessPlayer& lumora = StartInProcess({first, second});
    lumora.Drive([&] {
        ASSERT_TRUE(PlayingFile(0));
        const std::string owners = scratch.File("owners.txt");
        ChildProcess monitor = ChildProcess::Start(
            {"sh", "-c", "exec dbus-monitor --session \"type='signal',member='NameOwnerChanged',arg0='" + name + "'\" >" +
                             ShellQuoted(owners)});
        ASSERT_TRUE(WaitUntil([&] { return !ReadFileText(owners).empty(); })) << "the monitor is on the bus";
        const std::string format = "metadata --format '{{xesam:title}}|{{xesam:album}}|{{xesam:trackNumber}}|{{mpris:trackid}}'";
        EXPECT_EQ(Playerctl(format), "One|Quiet album|1|'/org/lumora/Lumora/track/1'");
        EXPECT_THAT(Property("CanGoNext"), testing::HasSubstr("boolean true"));
        EXPECT_THAT(Property("CanGoPrevious"), testing::HasSubstr("boolean false"));
        // playerctl itself calls no Previous where CanGoPrevious says it leads nowhere.
        EXPECT_EQ(DbusSend("org.mpris.MediaPlayer2.Player.Previous").exitCode, 0);
        Playerctl("next");
        ASSERT_TRUE(PlayingFile(1));
        EXPECT_EQ(CurrentPath(), second) << "Previous on the first file within 5 s did nothing";
        EXPECT_EQ(Playerctl(format), "Two||2|'/org/lumora/Lumora/track/2'");
        EXPECT_THAT(Property("CanGoNext"), testing::HasSubstr("boolean false"));
        EXPECT_THAT(Property("CanGoPrevious"), testing::HasSubstr("boolean true"));
        EXPECT_EQ(DbusSend("org.mpris.MediaPlayer2.Player.Next").exitCode, 0);
        Playerctl("position 6");
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 5.5; }));
        Playerctl("previous");
        EXPECT_TRUE(WaitForGui([] { return player.currentPosition < 1.0; })) << "back to the start of the file";
        EXPECT_EQ(CurrentPath(), second) << "Next on the last file did nothing";
        Playerctl("previous");
        ASSERT_TRUE(PlayingFile(0));

        Playerctl("open " + ShellQuoted("file://" + scratch.Path() + "/opened%20song.flac"));
        ASSERT_TRUE(PlayingFile(1));
        EXPECT_EQ(CurrentPath(), opened);
        const ShellRun web = DbusSend("org.mpris.MediaPlayer2.Player.OpenUri string:https://example.org/a.mp3");
        EXPECT_NE(web.exitCode, 0);
        EXPECT_THAT(web.err, testing::HasSubstr("org.freedesktop.DBus.Error.NotSupported"));
        const ShellRun remote = DbusSend("org.mpris.MediaPlayer2.Player.OpenUri string:file://elsewhere/a.mp3");
        EXPECT_THAT(remote.err, testing::HasSubstr("org.freedesktop.DBus.Error.InvalidArgs"));
        Playerctl("next");
        ASSERT_TRUE(PlayingFile(2));
        EXPECT_EQ(CurrentPath(), second) << "the rest of the queue follows the opened file";

        Playerctl("stop");
        EXPECT_TRUE(WaitForGui([] { return !player.isPlaying; }));
        EXPECT_EQ(Playerctl("status"), "Stopped");
        EXPECT_EQ(Playerctl("position"), "0.000000");
        EXPECT_THAT(ReadFileText(owners), testing::Not(testing::HasSubstr("string \"" + name + "\"")))
            << "the name stays with the player for the whole run";
    });
    EXPECT_EQ(lumora.Run(), 0);
    EXPECT_EQ(Shell("playerctl -l").out, "") << "the name is gone with the run";
}

// `lumora --desktop` without a file, as the applications menu starts it: where no portal
// answers on the bus, Qt's own dialog asks for files; several may be chosen, and they play in
// the order given.
TEST_F(QueueOnTheBus, WithoutFilesTheDialogAsksForThemAndTheyPlay) {
    const std::string first = MakeSong("first.flac", {});
    const std::string second = MakeSong("second.flac", {});
    InProcessPlayer& lumora = StartInProcess({});
    lumora.Drive([&] {
        const DialogCloser closer{*client};
        ASSERT_TRUE(ChooserDialogShown());
        ASSERT_TRUE(RunXdotool(*session, {"type", "--delay", "5", "\"" + first + "\" \"" + second + "\""}));
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(PlayingFile(0));
        EXPECT_EQ(CurrentPath(), first);
        Playerctl("next");
        ASSERT_TRUE(PlayingFile(1));
        EXPECT_EQ(CurrentPath(), second);
    });
    EXPECT_EQ(lumora.Run(), 0);
}

TEST_F(QueueOnTheBus, CancellingTheDialogEndsTheRunWithoutAWindow) {
    InProcessPlayer& lumora = StartInProcess({});
    lumora.Drive([&] {
        const DialogCloser closer{*client};
        ASSERT_TRUE(ChooserDialogShown());
        ASSERT_TRUE(Key("Escape"));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }));
    });
    EXPECT_EQ(lumora.Run(), 0);
    EXPECT_EQ(player.mainWindow, nullptr) << "no window was made";
    EXPECT_TRUE(player.queue.Empty());
}

// Where the desktop's portal answers, its chooser asks instead, for several media files; its
// answer plays, or ends the run when the user cancelled.
TEST_F(QueueOnTheBus, ThePortalsChooserAsksWhereOneAnswers) {
    const std::string first = MakeSong("first song.flac", {});
    const std::string second = MakeSong("second.flac", {});
    StartChooserPortal({"file://" + scratch.Path() + "/first%20song.flac", "file://" + second});
    InProcessPlayer& lumora = StartInProcess({});
    lumora.Drive([&] {
        const DialogCloser closer{*client};
        ASSERT_TRUE(PlayingFile(0));
        EXPECT_EQ(CurrentPath(), first);
        EXPECT_EQ(ReadFileText(portalLog), "ready\nOpenFile Open media files multiple=true filters=2\n");
        EXPECT_EQ(client->FindByCaption("Open media files"), 0u) << "no dialog of the player's own";
        Playerctl("next");
        ASSERT_TRUE(PlayingFile(1));
        EXPECT_EQ(CurrentPath(), second);
    });
    EXPECT_EQ(lumora.Run(), 0);
}

TEST_F(QueueOnTheBus, CancellingThePortalsChooserEndsTheRunWithoutAWindow) {
    StartChooserPortal({"cancel"});
    InProcessPlayer& lumora = StartInProcess({});
    lumora.Drive([&] {
        const DialogCloser closer{*client};
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }));
    });
    EXPECT_EQ(lumora.Run(), 0);
    EXPECT_EQ(ReadFileText(portalLog), "ready\nOpenFile Open media files multiple=true filters=2\n");
    EXPECT_EQ(player.mainWindow, nullptr) << "no window was made";
}
