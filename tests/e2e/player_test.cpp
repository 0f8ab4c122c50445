#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/command_line.h"
#include "app/main_window_proc.h"
#include "app/player_state.h"
#include "app/queue_arguments.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/media/graph/media_classes.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/windows/message_loop.h"
#include "tests/support/in_process_player.h"
#include "tests/support/player_process.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_session_test.h"

using namespace std::chrono_literals;

namespace {

using Player = XSessionTest;

// The media engine's graph made by the test, handed to the player through the class table
// with every filter added to it refused.
class RefusingGraph final : public IGraphBuilder {
public:
    // The new graph starts with one reference, QueryInterface adds the caller's, and Release drops
    // the first. If QueryInterface fails, that Release takes the count to zero and deletes the
    // graph.
    static HRESULT Create(IUnknown*, REFIID iid, void** object) {
        if (!real) return E_FAIL;
        auto* graph = new RefusingGraph;
        const HRESULT result = graph->QueryInterface(iid, object);
        graph->Release();
        return result;
    }
    // The graph behind every RefusingGraph; set by the test.
    static ComPtr<IGraphBuilder> real;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Other interfaces come straight from the real graph, so calls made through them bypass
        // this wrapper and act on the real graph's filters.
        if (iid != IID_IGraphBuilder && iid != IID_IFilterGraph && iid != IID_IUnknown) return real->QueryInterface(iid, object);
        *object = static_cast<IGraphBuilder*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }
    // Nothing is passed on to the real graph, which therefore stays empty; the test counts its
    // filters to see this.
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_OUTOFMEMORY; }
    HRESULT RemoveFilter(IBaseFilter* filter) override { return real->RemoveFilter(filter); }
    HRESULT EnumFilters(IEnumFilters** filters) override { return real->EnumFilters(filters); }
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override { return real->FindFilterByName(name, filter); }
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override {
        return real->ConnectDirect(output, input, type);
    }
    HRESULT Reconnect(IPin* pin) override { return real->Reconnect(pin); }
    HRESULT Render(IPin* output) override { return real->Render(output); }
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override { return real->RenderFile(file, playList); }

private:
    RefusingGraph() = default;
    ~RefusingGraph() = default;

    ULONG references = 1;
};
ComPtr<IGraphBuilder> RefusingGraph::real;

// While it lives, the class table makes a RefusingGraph for every new graph; then the graph
// manager again, and the player's state is a fresh player's, so that a later test in the same
// process plays as a fresh player does.
class RefusingGraphsInstalled {
public:
    RefusingGraphsInstalled() { CoRegisterClassCreator(CLSID_FilterGraph, &RefusingGraph::Create); }
    ~RefusingGraphsInstalled() {
        RegisterMediaClasses();
        player = PlayerState();
    }
    RefusingGraphsInstalled(const RefusingGraphsInstalled&) = delete;
    RefusingGraphsInstalled& operator=(const RefusingGraphsInstalled&) = delete;
};

// Whether a thread of the process waits in the kernel to write into a pipe (its wait channel,
// "pipe_write" or a name like it, as the kernel calls it).
bool WritesIntoAFullPipe(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream channel(task.path() / "wchan");
        std::string name;
        std::getline(channel, name);
        if (name.find("pipe_w") != std::string::npos) return true;
    }
    return false;
}

// Gives -1 when the filters cannot be enumerated, so that a failure is not taken for an empty
// graph.
int FilterCount(IGraphBuilder* graph) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return -1;
    int count = 0;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) ++count;
    return count;
}

}  // namespace

// Without the amplifier nothing may play: a graph that does not take it closes the window
// before the file is rendered.
TEST_F(Player, AGraphThatRefusesTheAmplifierClosesTheWindowUnrendered) {
    session->UseAsDefaultDisplay();
    ScratchDirectory directory;
    const std::string path = directory.File("song.wav");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.0), &error)) << error;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RegisterMediaClasses();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               RefusingGraph::real.PutVoid()),
              S_OK);
    const RefusingGraphsInstalled refusing;
    SplitCommandLine((u"lumora " + std::u16string(path.begin(), path.end())).c_str(), &player.argList);
    ASSERT_TRUE(FillQueue(player.argList, &player.queue));
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // A class of the test's own: the player's WinMain registers "CWindow" in a later test of
    // this process, and a class stays registered for the process's life.
    windowClass.lpszClassName = u"RefusedGraphWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    const HWND window = CreateWindowExW(0, u"RefusedGraphWindow", u"Lumora", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 0, 0, 280,
                                        120, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FilterCount(RefusingGraph::real.Get()), 0) << "the file was not rendered";
    EXPECT_EQ(player.basicAudio, nullptr);
    ASSERT_FALSE(player.isPlaying);
    MSG message = {};
    bool closeRequested = false;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == window && message.message == WM_CLOSE) closeRequested = true;
        DispatchMessageW(&message);
    }
    EXPECT_TRUE(closeRequested);
    RefusingGraph::real.Reset();
    CoUninitialize();
}

TEST_F(Player, WithoutAMediaPathExitsAtOnceWithoutAWindow) {
    // This local object hides the global player state; the empty list means that no media path is
    // passed.
    PlayerProcess player = PlayerProcess::Start(*session, {});
    EXPECT_EQ(player.WaitForExit(10s), 0);
}

// A sound device that blocks for good (the disk driver writing into a pipe that nobody
// reads) once kept the process alive after its window had closed, stuck in the device's
// close and then in the C library's flush of the driver's writes.
TEST_F(Player, ASoundDeviceThatBlocksForGoodDoesNotKeepTheProcessAlive) {
    ScratchDirectory directory;
    const std::string path = directory.File("long.wav");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 60.0), &error)) << error;
    const std::string pipe = directory.File("device.raw");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A reader that never reads: the device's writes fill the pipe and then wait.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PlayerProcess lumora = PlayerProcess::Start(*session, {path}, pipe);
    const uint32_t window = lumora.WaitForWindow(*client);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(WaitUntil([&] { return WritesIntoAFullPipe(lumora.Pid()); }, 10s)) << "the device never blocked";
    client->RequestClose(window);
    EXPECT_EQ(lumora.WaitForExit(5s), 0) << "still running after its window closed";
    close(reader);
}

TEST_F(Player, ShowsTheTagsAndThePathAndExitsAtTheEnd) {
    session->UseAsDefaultDisplay();
    ScratchDirectory directory;
    const std::string path = directory.File("quiet song.flac");
    MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", 44100, 2, 1.0);
    recipe.tags = {{"title", "Quiet song"}, {"artist", "Someone"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::u16string info;
    std::u16string caption;
    InProcessPlayer run({"lumora", path});
    // The texts are read 300 ms into a file of one second, while the windows still exist; once Run
    // returns it is too late to ask for them.
    run.At(300ms, [&] {
        info = WindowText(player.infoEdit);
        caption = WindowText(player.mainWindow);
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(caption, u"Quiet song");
    const std::u16string wide(path.begin(), path.end());
    // The artist tag is listed as AuthorName, and the lines are separated by CR LF with none after
    // the last.
    EXPECT_EQ(info, u"AuthorName:Someone\r\nTitle:Quiet song\r\nFilePath:" + wide);
}

// A log-out or a restart of XWayland ends the X server under the player: it ends at once,
// with 0 and without a crash, whatever it was doing (showing its window, playing).
TEST(LostDisplay, ThePlayerEndsAtOnceWithZeroWhenTheXServerGoesAway) {
    if (XSession::UsesExistingDisplay()) GTEST_SKIP() << "the test kills its own X server";
    ScratchDirectory directory;
    const std::string path = directory.File("clip.mkv");
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", 48000, 2, 20.0);
    recipe.withVideo = true;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    for (const auto playing : {0ms, 300ms, 2000ms}) {
        auto session = XSession::Start();
        ASSERT_TRUE(session) << XSession::LastError();
        auto client = XClient::Connect(session->Display());
        ASSERT_TRUE(client);
        PlayerProcess lumora = PlayerProcess::Start(*session, {path});
        ASSERT_TRUE(lumora);
        ASSERT_NE(lumora.WaitForWindow(*client), 0u);
        std::this_thread::sleep_for(playing);
        session->KillServer();
        EXPECT_EQ(lumora.WaitForExit(1s), 0) << "killed " << playing.count() << " ms after the window showed";
    }
}
