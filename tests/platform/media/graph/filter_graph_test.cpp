/*
 * Builds filter graphs over small generated media files and checks what a client of the graph
 * sees: filter names, result codes, events, positions and the sound played. A typical test writes
 * a file with Make, hands it to RenderFile, asks the graph for its control, position or event
 * interface, runs it and waits for EC_COMPLETE. The fixture sends the sound to played.raw in a
 * scratch directory, so playing can be compared byte for byte with a reference decoding. Tests
 * that make this comparison release the graph first, and the recording host must be installed
 * before the graph posts and removed after the graph is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/media_type_record.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "amplifier/amplifier_ids.h"
#include "platform/media/audio/audio_renderer.h"
#include "platform/media/audio_file/audio_file_renderer.h"
#include "platform/media/source/media_source.h"
#include "platform/media/video/video_renderer.h"
#include "platform/media/host/window_host.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

using namespace std::chrono_literals;

// Records the posts the graph makes; stands in for the window system.
class RecordingHost final : public WindowHost {
public:
    // Called from the graph's streaming threads while the test thread polls Posts(), so both take
    // the lock; without it a push_back could move the vector's storage under the reader.
    bool PostToWindow(OAHWND window, UINT message, UINT_PTR wParam, LONG_PTR lParam) override {
        std::lock_guard<std::mutex> guard(lock);
        posts.push_back({window, message, wParam, lParam});
        return true;
    }
    QWidget* WidgetOf(OAHWND) override { return nullptr; }
    std::vector<QWidget*> OverlaysOf(OAHWND) override { return {}; }
    struct Post {
        OAHWND window;
        UINT message;
        UINT_PTR wParam;
        LONG_PTR lParam;
    };
    // Returns a copy made under the lock, so the caller can walk through it while further posts
    // arrive.
    std::vector<Post> Posts() {
        std::lock_guard<std::mutex> guard(lock);
        return posts;
    }

private:
    std::mutex lock;
    std::vector<Post> posts;
};

// Gives each test its own media runtime and scratch directory. The graphs are locals of the test
// bodies, so they are gone before these members are destroyed.
class FilterGraphTest : public testing::Test {
protected:
    // Must come before a graph plays anything: the tests read played.raw afterwards to learn what
    // reached the audio output.
    void SetUp() override { UseDiskAudio(scratch.File("played.raw")); }
    // A failed write is reported with EXPECT because the ASSERT macros return without a value and
    // can't be used in a function that returns one. The test therefore goes on with the path and
    // fails again at RenderFile.
    std::string Make(const std::string& name, const MediaRecipe& recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(name), recipe, &error)) << error;
        return scratch.File(name);
    }
    // Widens byte by byte, which is right for ASCII paths; a multi-byte UTF-8 character would
    // become several wrong units.
    static std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }
    // Lists the names in the order of the graph's enumerator. Callers compare the whole vector, so
    // they check the order and the number of filters as well as the names.
    static std::vector<std::u16string> FilterNames(IGraphBuilder* graph) {
        std::vector<std::u16string> names;
        ComPtr<IEnumFilters> filters;
        EXPECT_EQ(graph->EnumFilters(filters.Put()), S_OK);
        ComPtr<IBaseFilter> filter;
        while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
            FILTER_INFO info{};
            filter->QueryFilterInfo(&info);
            // QueryFilterInfo hands out a counted reference to the graph. Kept, it would hold the
            // graph alive past the test's own release, and playing would not be shut down where
            // the tests expect it.
            if (info.pGraph != nullptr) info.pGraph->Release();
            names.emplace_back(info.achName);
        }
        return names;
    }

    // Declared before the scratch directory, so it is built first and destroyed last.
    MediaRuntime runtime;
    ScratchDirectory scratch;
};

// A filter is known by its class id: two classes with one id would be taken for each other.
TEST(FilterClasses, EachHasAnIdOfItsOwn) {
    const CLSID ids[] = {CLSID_LumoraMediaSource, CLSID_LumoraAudioRenderer, CLSID_LumoraAudioFileRenderer,
                         CLSID_LumoraVideoRenderer, CLSID_AmplifierFilter};
    for (size_t i = 0; i < std::size(ids); ++i) {
        // Starting at i + 1 compares each pair once and no id with itself: five ids give ten
        // comparisons.
        for (size_t j = i + 1; j < std::size(ids); ++j) EXPECT_FALSE(ids[i] == ids[j]) << i << " and " << j;
    }
}

TEST_F(FilterGraphTest, PlaysAFileToItsEndExactlyAndSignalsCompletionOnce) {
    const std::string path = Make("tone.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 0.5));
    DecodedAudio reference;
    std::string error;
    // Decoded from the same file outside the graph; half a second of 16-bit stereo at 44100 Hz is
    // about 22050 frames of 4 bytes, 88200 bytes.
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    {
        ComPtr<IGraphBuilder> graph = NewGraph();
        ASSERT_TRUE(graph);
        ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
        // The source filter carries the path it was given as its name and comes before the
        // renderer made for its stream.
        EXPECT_EQ(FilterNames(graph.Get()), (std::vector<std::u16string>{Wide(path), u"Audio Renderer"}));
        ComPtr<IMediaControl> control;
        ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 5000));
        // The first wait has taken the completion from the queue, so a second one within 300 ms
        // would mean that it was signalled twice.
        EXPECT_FALSE(WaitForEvent(graph.Get(), EC_COMPLETE, 300)) << "one completion for the one renderer";
    }
    // Read after the inner block has released the graph and its control interface, so no more
    // sound is being written. The 4 is the size of one 16-bit stereo frame.
    const std::vector<uint8_t> played = SoundingPart(ReadBytes(scratch.File("played.raw")), 4, 0);
    EXPECT_TRUE(played == reference.bytes);
}

TEST_F(FilterGraphTest, AFileWithVideoRendersBothStreamsAndTheVideoInterfacesAnswer) {
    MediaRecipe recipe = AudioRecipe("mp4", "aac");
    recipe.withVideo = true;
    const std::string path = Make("movie.mp4", recipe);
    ComPtr<IGraphBuilder> graph = NewGraph();
    EXPECT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    // One renderer for each stream, the audio one first; a change in the order of rendering shows
    // up here.
    EXPECT_EQ(FilterNames(graph.Get()), (std::vector<std::u16string>{Wide(path), u"Audio Renderer", u"Video Renderer"}));
    ComPtr<IBasicVideo> video;
    ASSERT_EQ(graph.As(IID_IBasicVideo, &video), S_OK);
    LONG width = 0;
    EXPECT_EQ(video->get_VideoWidth(&width), S_OK);
    EXPECT_EQ(width, 64);
    ComPtr<IBasicAudio> audio;
    ASSERT_EQ(graph.As(IID_IBasicAudio, &audio), S_OK);
    // Starts at a value outside the interface's range, where 0 is full volume and lower numbers
    // are quieter, so the 0 read back must have been written by the call.
    LONG volume = 1;
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, 0);
}

// The graph hands out these interfaces even with no filter in it; it is their methods that fail.
// Each output variable starts at an odd value and is compared afterwards, which proves that a
// failed call leaves the caller's variable alone.
TEST_F(FilterGraphTest, WithoutRenderersAudioVideoAndPositionFail) {
    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBasicAudio> audio;
    ASSERT_EQ(graph.As(IID_IBasicAudio, &audio), S_OK);
    LONG volume = 7;
    EXPECT_TRUE(FAILED(audio->get_Volume(&volume)));
    EXPECT_EQ(volume, 7);
    ComPtr<IMediaPosition> position;
    ASSERT_EQ(graph.As(IID_IMediaPosition, &position), S_OK);
    REFTIME duration = 3.0;
    EXPECT_TRUE(FAILED(position->get_Duration(&duration)));
    EXPECT_EQ(duration, 3.0);
    REFTIME now = 4.0;
    EXPECT_TRUE(FAILED(position->get_CurrentPosition(&now)));
    EXPECT_EQ(now, 4.0);
    ComPtr<IBasicVideo> video;
    ASSERT_EQ(graph.As(IID_IBasicVideo, &video), S_OK) << "always answered";
    LONG width = 12345;
    EXPECT_TRUE(FAILED(video->get_VideoWidth(&width)));
    EXPECT_EQ(width, 12345) << "a failed call writes nothing";
    ComPtr<IVideoWindow> window;
    ASSERT_EQ(graph.As(IID_IVideoWindow, &window), S_OK);
    EXPECT_TRUE(FAILED(window->put_Visible(OATRUE)));
}

TEST_F(FilterGraphTest, FileThatCannotRenderLeavesTheGraphAsItWas) {
    const std::string text = scratch.File("notes.text");
    ASSERT_TRUE(WriteBytes(text, std::vector<uint8_t>(300, 'a')));
    // Two ways to fail: a file that exists but holds 300 letters instead of media, and a path
    // where nothing was written. Each gets a graph of its own, so the first failure can't
    // influence the second.
    for (const std::string& path : {text, scratch.File("missing.wav")}) {
        ComPtr<IGraphBuilder> graph = NewGraph();
        ComPtr<IBaseFilter> renderer;
        ASSERT_EQ(CreateAudioRenderer(renderer.Put()), S_OK);
        // Puts a filter of the caller's into the graph first, so the test can tell undoing the
        // failed render from emptying the graph.
        ASSERT_EQ(graph->AddFilter(renderer.Get(), u"Mine"), S_OK);
        EXPECT_TRUE(FAILED(graph->RenderFile(Wide(path).c_str(), nullptr))) << path;
        EXPECT_EQ(FilterNames(graph.Get()), std::vector<std::u16string>{u"Mine"}) << path;
        ComPtr<IPin> input;
        ASSERT_EQ(renderer->FindPin(u"In", input.Put()), S_OK);
        ComPtr<IPin> peer;
        // The name list alone would miss a connection left behind by the attempt, so the caller's
        // renderer is also asked for its peer.
        EXPECT_EQ(input->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED) << path;
    }
}

TEST_F(FilterGraphTest, FiltersInTheGraphAreTriedBeforeNewRenderers) {
    const std::string path = Make("tone.wav", AudioRecipe("wav", "pcm_u8", "", 8000, 1, 0.3));
    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CreateAudioRenderer(renderer.Put()), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.Get(), u"Mine"), S_OK);
    ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    // The caller's renderer comes first because it was added before the source. No third name
    // follows: the stream was connected to it and no "Audio Renderer" was made.
    EXPECT_EQ(FilterNames(graph.Get()), (std::vector<std::u16string>{u"Mine", Wide(path)}));
}

TEST_F(FilterGraphTest, NamesAreMadeUniqueAndFilterCanBeFoundAndRemoved) {
    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBaseFilter> first;
    ComPtr<IBaseFilter> second;
    ComPtr<IBaseFilter> third;
    ASSERT_EQ(CreateAudioRenderer(first.Put()), S_OK);
    ASSERT_EQ(CreateAudioRenderer(second.Put()), S_OK);
    ASSERT_EQ(CreateAudioRenderer(third.Put()), S_OK);
    EXPECT_EQ(graph->AddFilter(first.Get(), u"Out"), S_OK);
    // A taken name is a success with its own code, not an error: the filter is added under the
    // name with a number behind it, "Out 0001". Callers that compare with S_OK would take this for
    // a failure.
    EXPECT_EQ(graph->AddFilter(second.Get(), u"Out"), VFW_S_DUPLICATE_NAME);
    // With no name given, the number alone becomes the name, "0001", and the result is plain S_OK.
    EXPECT_EQ(graph->AddFilter(third.Get(), nullptr), S_OK);
    // A filter can be in the graph once; a different name doesn't make it another filter, and the
    // list below shows that the refused call added nothing.
    EXPECT_EQ(graph->AddFilter(first.Get(), u"Again"), E_INVALIDARG);
    EXPECT_EQ(FilterNames(graph.Get()), (std::vector<std::u16string>{u"Out", u"Out 0001", u"0001"}));
    ComPtr<IBaseFilter> found;
    ASSERT_EQ(graph->FindFilterByName(u"Out 0001", found.Put()), S_OK);
    EXPECT_EQ(found.Get(), second.Get());
    EXPECT_EQ(graph->RemoveFilter(second.Get()), S_OK);
    EXPECT_EQ(graph->RemoveFilter(second.Get()), VFW_E_NOT_FOUND);
    EXPECT_EQ(graph->FindFilterByName(u"Out 0001", found.Put()), VFW_E_NOT_FOUND);
    // Zeroed first so that the null check reads a defined value. As the pointer is expected to be
    // null, there is no graph reference to release here.
    FILTER_INFO info{};
    second->QueryFilterInfo(&info);
    EXPECT_EQ(info.pGraph, nullptr) << "a removed filter has left the graph";
}

TEST_F(FilterGraphTest, EventsPostTheNotifyMessageFromTheStreamingThreads) {
    RecordingHost host;
    // The host is a local of this test, so it is taken out again after the graph's block has ended
    // and before the host is destroyed.
    SetWindowHost(&host);
    const std::string path = Make("short.wav", AudioRecipe("wav", "pcm_s16le", "", 8000, 1, 0.2));
    {
        ComPtr<IGraphBuilder> graph = NewGraph();
        ComPtr<IMediaEventEx> events;
        ASSERT_EQ(graph.As(IID_IMediaEventEx, &events), S_OK);
        // The window, message and last parameter are arbitrary numbers that must come back
        // unchanged in each post; no real window is involved.
        events->SetNotifyWindow(0x1234, 0x0400, 77);
        ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
        ComPtr<IMediaControl> control;
        graph.As(IID_IMediaControl, &control);
        control->Run();
        // Waits up to 100 times 50 ms, five seconds, for the two posts. It watches the host rather
        // than taking events, so both are still queued for the GetEvent calls below.
        for (int i = 0; i < 100 && host.Posts().size() < 2; ++i) std::this_thread::sleep_for(50ms);
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), S_OK);
        EXPECT_EQ(code, EC_SOUND_ENDED);
        EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        // With a timeout of 0 an empty queue answers at once, which proves that there was no third
        // event.
        EXPECT_EQ(events->GetEvent(&code, &first, &second, 0), E_ABORT) << "empty";
    }
    SetWindowHost(nullptr);
    const auto posts = host.Posts();
    ASSERT_EQ(posts.size(), 2u) << "one for each event";
    for (const auto& post : posts) {
        EXPECT_EQ(post.window, 0x1234);
        EXPECT_EQ(post.message, 0x0400u);
        EXPECT_EQ(post.wParam, 0u);
        EXPECT_EQ(post.lParam, 77);
    }
}

TEST_F(FilterGraphTest, ReleasingARunningGraphStopsEverythingFirst) {
    const std::string path = Make("long.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 3.0));
    ComPtr<IGraphBuilder> graph = NewGraph();
    ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    ComPtr<IMediaControl> control;
    graph.As(IID_IMediaControl, &control);
    ASSERT_EQ(control->Run(), S_OK);
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    // Both pointers hold references to the graph, so dropping the control interface alone stops
    // nothing; the shutdown happens inside the Reset that follows. No Stop is called, as a client
    // may simply let go.
    control.Reset();
    graph.Reset();
    // About 2.7 of the 3 seconds are still unplayed, so a release that waited for the end of the
    // file would exceed this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    const size_t size = ReadBytes(scratch.File("played.raw")).size();
    std::this_thread::sleep_for(200ms);
    // An unchanged size after another 200 ms shows that no thread is still writing.
    EXPECT_EQ(ReadBytes(scratch.File("played.raw")).size(), size) << "the device is closed";
    // Two seconds of sound are 44100 * 4 * 2 = 352800 bytes; the whole file would be about 529200,
    // so the rest was not flushed out on release.
    EXPECT_LT(size, 44100u * 4 * 2);
}

TEST_F(FilterGraphTest, PositionFollowsPlayingAndSeekingMovesIt) {
    const std::string path = Make("two.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    ComPtr<IGraphBuilder> graph = NewGraph();
    ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    ComPtr<IMediaControl> control;
    ComPtr<IMediaPosition> position;
    graph.As(IID_IMediaControl, &control);
    graph.As(IID_IMediaPosition, &position);
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_NEAR(duration, 2.0, 0.05);
    ASSERT_EQ(control->Run(), S_OK);
    std::this_thread::sleep_for(400ms);
    REFTIME now = 0;
    ASSERT_EQ(position->get_CurrentPosition(&now), S_OK);
    // The wide margin allows for the time the output takes to start and for a late wake-up from
    // the sleep.
    EXPECT_NEAR(now, 0.4, 0.15);
    ASSERT_EQ(control->Pause(), S_OK);
    position->get_CurrentPosition(&now);
    std::this_thread::sleep_for(200ms);
    REFTIME later = 0;
    position->get_CurrentPosition(&later);
    EXPECT_EQ(later, now) << "stands while paused";
    ASSERT_EQ(position->put_CurrentPosition(1.5), S_OK);
    position->get_CurrentPosition(&now);
    // Compared exactly, as 1.5 has an exact binary form and is a whole number of 100-nanosecond
    // units. The graph is still paused, so nothing has moved it on.
    EXPECT_EQ(now, 1.5);
    ASSERT_EQ(control->Run(), S_OK);
    // Only half a second is left after the seek to 1.5, so three seconds are ample.
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 3000));
    position->get_CurrentPosition(&now);
    // The position is not held at the duration, so it has moved on by however long the
    // completion took to reach this thread.
    EXPECT_GE(now, 2.0 - 0.05);
    EXPECT_LT(now, 2.0 + 0.5);
}

// Many real files state a shorter duration than their streams last (an MP3 without a frame
// count, a cut stream): the position and the seeks go past it and the whole stream plays.
TEST_F(FilterGraphTest, AStreamThatOutlastsItsStatedDurationPlaysToItsEndWithThePositionPastIt) {
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", 44100, 2, 3.0);
    // The container states one second while the stream lasts three; the two figures are what this
    // test tells apart.
    recipe.statedSeconds = 1.0;
    const std::string path = Make("long.mka", recipe);
    DecodedAudio reference;
    std::string error;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    // Checks the test's own premise: at 44100 * 4 = 176400 bytes a second, three seconds are
    // 529200 bytes. Had the writer cut the stream to the stated second, the rest would prove
    // nothing.
    ASSERT_NEAR(static_cast<double>(reference.bytes.size()) / (44100 * 4), 3.0, 0.05);
    {
        ComPtr<IGraphBuilder> graph = NewGraph();
        ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
        ComPtr<IMediaControl> control;
        ComPtr<IMediaPosition> position;
        graph.As(IID_IMediaControl, &control);
        graph.As(IID_IMediaPosition, &position);
        REFTIME duration = 0;
        ASSERT_EQ(position->get_Duration(&duration), S_OK);
        EXPECT_NEAR(duration, 1.0, 0.01) << "the duration stays the container's figure";
        ASSERT_EQ(control->Pause(), S_OK);
        ASSERT_EQ(position->put_CurrentPosition(1.5), S_OK);
        REFTIME now = 0;
        position->get_CurrentPosition(&now);
        EXPECT_EQ(now, 1.5) << "a seek past the stated duration reaches the stream";
        // Back to the start before running, since the bytes compared at the end must cover the
        // whole stream and not just what follows 1.5 seconds.
        ASSERT_EQ(position->put_CurrentPosition(0.0), S_OK);
        ASSERT_EQ(control->Run(), S_OK);
        EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 5000));
        position->get_CurrentPosition(&now);
        EXPECT_NEAR(now, 3.0, 0.1) << "the position went on past the stated duration";
    }
    const std::vector<uint8_t> played = SoundingPart(ReadBytes(scratch.File("played.raw")), 4, 0);
    EXPECT_TRUE(played == reference.bytes) << played.size() << " of " << reference.bytes.size() << " bytes";
}

}  // namespace
