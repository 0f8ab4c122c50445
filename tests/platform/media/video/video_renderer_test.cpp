// The video renderer and the source's video output through a real graph on real files, with a
// display that records each frame it is handed (the widgets are tested on X in
// tests/platform/media/widget_display). The timing cases run the graph on a clock the test
// moves by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "framework/filter_base.h"
#include "framework/media_type_record.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/allocator.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/quality.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/video_info.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/source/media_source.h"
#include "platform/media/video/video_renderer.h"
#include "tests/support/graph_run.h"
#include "tests/support/recording_display.h"
#include "tests/support/test_media.h"

namespace {

using namespace std::chrono_literals;

// UNITS is 10,000,000 steps of 100 ns, so a picture lasts 1,000,000 and picture 7 starts at
// 7,000,000.
constexpr REFERENCE_TIME kPictureTime = UNITS / 10;  // the test files have 10 pictures a second

// What the display was handed: the frame's start time and what the picture shows.
struct ShownFrame {
    REFERENCE_TIME start;
    PatternReading reading;
};

// What the recording display was handed, oldest first.
std::vector<ShownFrame> Shown() {
    // The list is built anew on each call, so a caller holds a snapshot that pictures shown later
    // do not change.
    std::vector<ShownFrame> shown;
    for (const RecordedFrame& recorded : RecordingDisplay::Recorded()) {
        const VideoFrame& frame = recorded.frame;
        // Rows lie one after another without padding, frame.width pixels each: in a frame 128
        // wide, pixel (5, 2) is at index 261. The cast comes first so that the product is computed
        // in size_t and not in int.
        const auto pixel = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * frame.width + x]; };
        // The whole frame is read as the pattern, so the reading also works for frames the display
        // asked for at another size.
        shown.push_back({frame.start, ReadQuadrantPattern(pixel, 0, 0, frame.width, frame.height)});
    }
    return shown;
}

// A pinless filter whose clock the test sets; added first, it becomes the graph's clock.
class ManualClock final : public FilterBase, public IReferenceClock {
public:
    ManualClock() : FilterBase(nullptr, &filterLock, CLSID{}) {}
    HRESULT InnerQueryInterface(REFIID iid, void** object) override {
        // The cast picks the clock's own base subobject; this class has two bases that each bring
        // an IUnknown, so a plain conversion of the pointer would not say which interface is
        // meant.
        if (iid == IID_IReferenceClock) return HandOutInterface(static_cast<IReferenceClock*>(this), object);
        return FilterBase::InnerQueryInterface(iid, object);
    }
    // These three forward the IUnknown calls that arrive through either base to FilterBase, so the
    // clock interface and the filter interface share one reference count and one identity.
    HRESULT QueryInterface(REFIID iid, void** object) override { return FilterBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }
    // There are no pins to flush and no thread to end, so setting the state is all that stopping
    // takes.
    HRESULT Stop() override {
        state = State_Stopped;
        return S_OK;
    }
    HRESULT Pause() override { return BasePause(); }
    HRESULT FindPin(LPCWSTR, IPin**) override { return VFW_E_NOT_FOUND; }
    int PinCount() override { return 0; }
    PinBase* PinAt(int) override { return nullptr; }
    // The clock never moves by itself: however long a test waits, the time read here is the one
    // last given to Set.
    HRESULT GetTime(REFERENCE_TIME* time) override {
        *time = now;
        return S_OK;
    }
    // Adding 0.5 before the cast rounds to the nearest step, so a product that lands a hair under
    // a whole number is not cut down to the step below. 0.55 s becomes 5,500,000. The rounding is
    // meant for times of zero or more.
    void Set(double seconds) { now = static_cast<REFERENCE_TIME>(seconds * UNITS + 0.5); }

private:
    CriticalSection filterLock;
    // Atomic because the test sets the time while the running graph may read it from another
    // thread.
    std::atomic<REFERENCE_TIME> now{0};
};

// The division drops the remainder, so every start within a picture's tenth of a second gives that
// picture: 1,999,999 is still picture 1. It truncates towards zero, so a start of -500,000 after a
// seek gives 0; the seeking case reads the number from the pixels instead.
int PictureOf(REFERENCE_TIME start) { return static_cast<int>(start / kPictureTime); }

// The numbers come from the start times alone. Whether the pixels belong to those times is a
// separate check, made at the end of the clock test.
std::vector<int> ShownPictures() {
    std::vector<int> pictures;
    for (const ShownFrame& frame : Shown()) pictures.push_back(PictureOf(frame.start));
    return pictures;
}

// Polls on the caller's thread and tests the condition before the deadline, so one that already
// holds succeeds without a sleep. The result is false only when the condition still failed after
// the time was up.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class VideoRendererTest : public testing::Test {
protected:
    // The display's record belongs to the class and not to an object, so it is cleared here;
    // otherwise pictures left by an earlier case in the same process would be counted in this one.
    void SetUp() override {
        UseDiskAudio(scratch.File("played.raw"));
        RecordingDisplay::Forget();
        graph = NewGraph();
        ASSERT_TRUE(graph);
        ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
    }

    // A quadrant-pattern film: 10 pictures a second, key pictures every second.
    std::string Film(double seconds, bool withAudio = false) {
        // With sound, the audio recipe supplies the base and the picture fields are laid over it;
        // without, the default recipe is used. Either way the lines below set the container and
        // every picture field used here.
        MediaRecipe recipe = withAudio ? AudioRecipe("mp4", "aac") : MediaRecipe{};
        recipe.container = "mp4";
        recipe.seconds = seconds;
        recipe.withVideo = true;
        recipe.videoWidth = 128;
        recipe.videoHeight = 96;
        recipe.videoQuadrants = true;
        std::string error;
        // The name is fixed, so a second call in the same case would write over the first film. A
        // case that needs it twice keeps the returned path.
        const std::string path = scratch.File("film.mp4");
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded here and the path is returned all the same.
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return path;
    }
    // Each byte becomes one UTF-16 unit, which is right for ASCII paths.
    static std::u16string Wide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

    // A recording renderer in the graph, so RenderFile connects the video to it first.
    ComPtr<IBaseFilter> AddRecordingRenderer() {
        ComPtr<IBaseFilter> renderer;
        auto* created = new VideoRenderer(&RecordingDisplay::Make);
        // The query hands the new filter to the ComPtr, which from then on keeps it alive for the
        // caller beside the graph's own hold on it.
        EXPECT_EQ(created->InnerQueryInterface(IID_IBaseFilter, renderer.PutVoid()), S_OK);
        EXPECT_EQ(graph->AddFilter(renderer.Get(), u"Recording"), S_OK);
        return renderer;
    }
    // Call this before adding other filters, so that this clock is the one the graph finds first.
    // The pointer returned owns nothing: the local ComPtr lets go at the end, and the filter lives
    // on only through the graph.
    ManualClock* AddManualClock() {
        auto* clock = new ManualClock;
        ComPtr<IBaseFilter> filter;
        clock->InnerQueryInterface(IID_IBaseFilter, filter.PutVoid());
        EXPECT_EQ(graph->AddFilter(filter.Get(), u"Clock"), S_OK);
        return clock;
    }
    // Stops the graph on another thread and says whether that finished in time.
    bool StopsWithin(std::chrono::milliseconds limit) {
        // The future of std::async waits for its task when it is destroyed, so after a late stop
        // this method returns false only once Stop has come back, and no thread is left using the
        // fixture.
        auto stopped = std::async(std::launch::async, [this] { return control->Stop(); });
        const bool prompt = stopped.wait_for(limit) == std::future_status::ready;
        if (prompt) {
            // Reached only when the result is ready, so get() does not block.
            EXPECT_EQ(stopped.get(), S_OK);
        }
        return prompt;
    }

    // Members are destroyed in reverse order: the interfaces go first, then the scratch directory
    // with the film the graph was reading, and the runtime last of all.
    MediaRuntime runtime;
    ScratchDirectory scratch;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
};

TEST_F(VideoRendererTest, AFileWithOnlyVideoRendersAndReportsItsNativeSizeAndDuration) {
    const std::string path = Film(1.0);
    ComPtr<IBasicVideo> video;
    // The interface is asked of the graph, and before any file is rendered; the same pointer must
    // then answer for the renderer that RenderFile adds.
    ASSERT_EQ(graph.As(IID_IBasicVideo, &video), S_OK);
    ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(graph->FindFilterByName(u"Video Renderer", renderer.Put()), S_OK);
    LONG width = 0;
    LONG height = 0;
    EXPECT_EQ(video->get_VideoWidth(&width), S_OK);
    EXPECT_EQ(video->get_VideoHeight(&height), S_OK);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 96);
    REFTIME perFrame = 0;
    EXPECT_EQ(video->get_AvgTimePerFrame(&perFrame), S_OK);
    // REFTIME is in seconds as a double, not in 100 ns steps, so a tenth of a second reads 0.1.
    EXPECT_DOUBLE_EQ(perFrame, 0.1) << "the test films have 10 pictures a second";
    ComPtr<IMediaPosition> position;
    ASSERT_EQ(graph.As(IID_IMediaPosition, &position), S_OK);
    REFTIME duration = 0;
    EXPECT_EQ(position->get_Duration(&duration), S_OK) << "the video output answers for the source";
    // The tolerance is half a picture, so a duration one picture too long or too short fails.
    EXPECT_NEAR(duration, 1.0, 0.05);
}

TEST_F(VideoRendererTest, SizeFailsWithoutWritingBeforeAConnection) {
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(CreateVideoRenderer(renderer.Put()), S_OK);
    ComPtr<IBasicVideo> video;
    ASSERT_EQ(renderer.As(IID_IBasicVideo, &video), S_OK);
    // Start values that are neither zero nor equal, so that a getter which writes before it fails,
    // or mixes up the two, is noticed.
    LONG width = 7;
    LONG height = 9;
    EXPECT_EQ(video->get_VideoWidth(&width), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(video->get_VideoHeight(&height), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(video->get_VideoWidth(nullptr), E_POINTER);
}

// A VIDEOINFOHEADER type with the given picture fields.
void MakeVideoType(MediaTypeRecord* type, const GUID& subtype, LONG width, LONG height, WORD bits, DWORD compression,
                   ULONG formatBytes = sizeof(VIDEOINFOHEADER)) {
    // Frees the format block of the previous call, so one record can be filled again and again
    // without leaking.
    ReleaseTypeBody(type);
    VIDEOINFOHEADER info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // The sign of the height gives the order of the rows: negative means top-down, positive
    // bottom-up.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = compression;
    type->majortype = MEDIATYPE_Video;
    type->subtype = subtype;
    type->formattype = FORMAT_VideoInfo;
    // The declared length may be less than the block really holds. The block is always a full
    // VIDEOINFOHEADER, so the short-format cases only lie about the length; a value above that
    // size would claim memory that is not there.
    type->cbFormat = formatBytes;
    // The block comes from the COM task allocator because that is how the format of a media type
    // is freed by whoever owns it.
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof info));
    std::memcpy(type->pbFormat, &info, sizeof info);
}

struct TypeCase {
    const char* name;
    GUID subtype;
    LONG width;
    LONG height;
    WORD bits;
    DWORD compression;
    ULONG formatBytes;
    bool withDisplay;     // accepted by a renderer with a display
    bool withoutDisplay;  // ... and by one without
};

TEST_F(VideoRendererTest, TheInputTakesDecodedAndRgb32PicturesOfSensibleSizesAndWithoutADisplayTheirTimesAlone) {
    const GUID kOther = MEDIASUBTYPE_PCM;
    const GUID kTimes = MEDIASUBTYPE_LumoraPictureTimes;
    const GUID kDecoded = MEDIASUBTYPE_LumoraDecodedPicture;
    // The RGB32 row 640 by -480 with 32 bits is the pattern, and each refused row after it changes
    // one thing. The width limit is tested on both sides, 16384 and 16385. The lowest height,
    // -2147483648, has no positive counterpart in a LONG, so code that simply negates it to count
    // rows would overflow.
    const TypeCase cases[] = {
        {"top-down", MEDIASUBTYPE_RGB32, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), true, true},
        {"bottom-up", MEDIASUBTYPE_RGB32, 640, 480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), true, true},
        {"largest", MEDIASUBTYPE_RGB32, 16384, -16384, 32, BI_RGB, sizeof(VIDEOINFOHEADER), true, true},
        {"other subtype", kOther, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"24 bits", MEDIASUBTYPE_RGB32, 640, -480, 24, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"compressed", MEDIASUBTYPE_RGB32, 640, -480, 32, 3, sizeof(VIDEOINFOHEADER), false, false},
        {"no width", MEDIASUBTYPE_RGB32, 0, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"no height", MEDIASUBTYPE_RGB32, 640, 0, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"too wide", MEDIASUBTYPE_RGB32, 16385, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"lowest height", MEDIASUBTYPE_RGB32, 640, static_cast<LONG>(0x80000000u), 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"short format", MEDIASUBTYPE_RGB32, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER) - 1, false, false},
        {"times top-down", kTimes, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, true},
        {"times bottom-up", kTimes, 640, 480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, true},
        {"times too wide", kTimes, 16385, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"times short format", kTimes, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER) - 1, false, false},
        {"decoded", kDecoded, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), true, true},
        {"decoded too wide", kDecoded, 16385, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER), false, false},
        {"decoded short format", kDecoded, 640, -480, 32, BI_RGB, sizeof(VIDEOINFOHEADER) - 1, false, false},
    };
    // This program links no display, so the catalogue's renderer has none.
    ComPtr<IBaseFilter> without;
    ASSERT_EQ(CreateVideoRenderer(without.Put()), S_OK);
    ComPtr<IBaseFilter> with = AddRecordingRenderer();
    for (const bool display : {true, false}) {
        ComPtr<IPin> input;
        // The pins are not connected, so the answers depend only on the type and on whether the
        // renderer has a display.
        ASSERT_EQ((display ? with : without)->FindPin(u"In", input.Put()), S_OK);
        for (const TypeCase& c : cases) {
            MediaTypeRecord type;
            MakeVideoType(&type, c.subtype, c.width, c.height, c.bits, c.compression, c.formatBytes);
            const bool accepted = display ? c.withDisplay : c.withoutDisplay;
            // A refusal is S_FALSE, which is a success code; comparing the exact value keeps an
            // error from passing for a refusal.
            EXPECT_EQ(input->QueryAccept(&type), accepted ? S_OK : S_FALSE) << c.name << (display ? " with" : " without") << " a display";
        }
        MediaTypeRecord audio;
        audio.majortype = MEDIATYPE_Audio;
        EXPECT_EQ(input->QueryAccept(&audio), S_FALSE);
    }
}

TEST_F(VideoRendererTest, TheSourceOffersThePicturesTimesAloneThenTheDecodedPicturesThenTheirPixelsAtItsNativeSizeOnly) {
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CreateMediaSource(Wide(Film(0.5)).c_str(), source.Put()), S_OK);
    ComPtr<IPin> output;
    ASSERT_EQ(source->FindPin(u"Video", output.Put()), S_OK);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(output->EnumMediaTypes(types.Put()), S_OK);
    std::vector<GUID> offered;
    AM_MEDIA_TYPE* offer = nullptr;
    // Next gives S_FALSE once the list is at its end, which closes the loop.
    while (types->Next(1, &offer, nullptr) == S_OK) {
        offered.push_back(offer->subtype);
        VIDEOINFOHEADER info{};
        // The length has to be checked before the copy below reads that many bytes from the block.
        ASSERT_GE(offer->cbFormat, sizeof info);
        std::memcpy(&info, offer->pbFormat, sizeof info);
        EXPECT_EQ(info.bmiHeader.biWidth, 128);
        EXPECT_EQ(info.bmiHeader.biHeight, -96) << "top-down rows";
        // Each type handed out by the enumerator belongs to the caller, block and all.
        DestroyTaskType(offer);
    }
    // The order counts. A renderer without a display can take the first offer, the times; one with
    // a display refuses that and comes to the decoded pictures next, so pixels are converted only
    // for a renderer that takes neither.
    EXPECT_EQ(offered, (std::vector<GUID>{MEDIASUBTYPE_LumoraPictureTimes, MEDIASUBTYPE_LumoraDecodedPicture,
                                          MEDIASUBTYPE_RGB32}));
    for (const GUID& subtype : offered) {
        MediaTypeRecord type;
        MakeVideoType(&type, subtype, 128, 96, 32, BI_RGB);
        // The offers above are top-down only, yet the pin must also accept the positive height
        // when it is asked for.
        EXPECT_EQ(output->QueryAccept(&type), S_OK) << "bottom-up rows of the native size";
        // Only the width differs from the native size, by two pixels: the source does not scale.
        MakeVideoType(&type, subtype, 130, -96, 32, BI_RGB);
        EXPECT_EQ(output->QueryAccept(&type), S_FALSE);
    }
}

// The subtype of the connection to the renderer, and the size of the buffers it runs on.
void ConnectionOf(IBaseFilter* renderer, GUID* subtype, LONG* bufferBytes) {
    // The ASSERTs leave only this helper when they fail. The outputs then keep the caller's
    // earlier values and the calling test goes on.
    ComPtr<IPin> input;
    ASSERT_EQ(renderer->FindPin(u"In", input.Put()), S_OK);
    MediaTypeRecord type;
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    *subtype = type.subtype;
    ComPtr<IMemInputPin> samples;
    ASSERT_EQ(input.As(IID_IMemInputPin, &samples), S_OK);
    ComPtr<IMemAllocator> allocator;
    // Asked of the connected input pin, so this is the allocator the samples really come from.
    ASSERT_EQ(samples->GetAllocator(allocator.Put()), S_OK);
    ALLOCATOR_PROPERTIES properties{};
    ASSERT_EQ(allocator->GetProperties(&properties), S_OK);
    *bufferBytes = properties.cbBuffer;
}

TEST_F(VideoRendererTest, NoBufferHoldsPixelsTheTimesAloneComeWithoutADisplayTheDecodedPicturesWithOne) {
    const std::string path = Film(0.5);
    ASSERT_EQ(graph->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(graph->FindFilterByName(u"Video Renderer", renderer.Put()), S_OK);
    GUID subtype{};
    LONG bufferBytes = 0;
    ConnectionOf(renderer.Get(), &subtype, &bufferBytes);
    EXPECT_EQ(subtype, MEDIASUBTYPE_LumoraPictureTimes);
    // An RGB32 pixel takes four bytes, so a smaller buffer cannot hold even one.
    EXPECT_LT(bufferBytes, 4) << "not one pixel is converted";

    // A second graph, so the first keeps its own connection and the same film is read by a
    // renderer of each kind.
    ComPtr<IGraphBuilder> shown = NewGraph();
    ComPtr<IBaseFilter> recording;
    auto* created = new VideoRenderer(&RecordingDisplay::Make);
    ASSERT_EQ(created->InnerQueryInterface(IID_IBaseFilter, recording.PutVoid()), S_OK);
    ASSERT_EQ(shown->AddFilter(recording.Get(), u"Recording"), S_OK);
    ASSERT_EQ(shown->RenderFile(Wide(path).c_str(), nullptr), S_OK);
    ConnectionOf(recording.Get(), &subtype, &bufferBytes);
    EXPECT_EQ(subtype, MEDIASUBTYPE_LumoraDecodedPicture) << "a display gets the decoded pictures";
    // The limit leaves room for a reference, while the pixels of one 128 by 96 picture would need
    // 49,152 bytes.
    EXPECT_LT(bufferBytes, 64) << "by reference, not one pixel copied";
}

TEST_F(VideoRendererTest, EachPictureIsConvertedOnceAtTheSizeTheDisplayShowsItAt) {
    // Set before the graph starts, so the first picture already comes in this size. It is half the
    // native size on both sides and keeps the shape.
    RecordingDisplay::UseShownSize(64, 48);
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(0.5)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // The film has five pictures; three are enough and leave room for late ones being dropped.
    EXPECT_TRUE(WaitFor([] { return RecordingDisplay::Recorded().size() >= 3; }));
    control->Stop();
    // The size is shared by the whole process, so it is put back before the checks, where a
    // failure could no longer prevent it.
    RecordingDisplay::UseShownSize(0, 0);
    for (const RecordedFrame& recorded : RecordingDisplay::Recorded()) {
        EXPECT_EQ(recorded.frame.width, 64);
        EXPECT_EQ(recorded.frame.height, 48);
        EXPECT_EQ(recorded.frame.pictureWidth, 128) << "the video's own size stays known";
        EXPECT_EQ(recorded.frame.pictureHeight, 96);
    }
    for (const ShownFrame& frame : Shown()) {
        EXPECT_TRUE(frame.reading.coloursInPlace) << "red top left, green top right, blue bottom left";
    }
}

// One step of a run on the manual clock: the clock is set, then these pictures have been
// shown (in order, from the start), the renderer reports this many dropped, and the end of
// the stream has or has not been reported.
struct ClockStep {
    double clockSeconds;
    // The full list since the start, not just what this step adds.
    std::vector<int> shown;
    bool completed;
    // Also a running total, as the renderer reports it.
    int dropped;
};

struct ClockScript {
    const char* name;
    double filmSeconds;
    std::vector<ClockStep> steps;
};

// GoogleTest finds this overload by the argument's namespace and prints the script's name where it
// would otherwise dump the bytes.
void PrintTo(const ClockScript& script, std::ostream* out) { *out << script.name; }

class VideoRendererClockTest : public VideoRendererTest, public testing::WithParamInterface<ClockScript> {};

TEST_P(VideoRendererClockTest, FramesAreShownAtTheirTimeAndLateOnesDropped) {
    const ClockScript& script = GetParam();
    // The clock goes in before the renderer and the source, so it is the one the graph runs on.
    ManualClock* clock = AddManualClock();
    ComPtr<IQualProp> quality;
    ASSERT_EQ(AddRecordingRenderer().As(IID_IQualProp, &quality), S_OK);
    ASSERT_EQ(graph->RenderFile(Wide(Film(script.filmSeconds)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    for (const ClockStep& step : script.steps) {
        clock->Set(step.clockSeconds);
        // The wait ends at "at least as many", so a picture too many does not hang the step but
        // fails the exact comparison below.
        const bool reached = WaitFor([&] { return ShownPictures().size() >= step.shown.size(); });
        EXPECT_TRUE(reached) << "at " << step.clockSeconds << " s";
        // Long enough for a frame shown too early or a wrong completion to turn up.
        const bool completed = WaitForEvent(graph.Get(), EC_COMPLETE, step.completed ? 5000 : 150);
        // Read after the wait for the event and not before, so a picture shown too early during
        // that wait is caught as well.
        EXPECT_EQ(ShownPictures(), step.shown) << "at " << step.clockSeconds << " s";
        EXPECT_EQ(completed, step.completed) << "at " << step.clockSeconds << " s";
        // No count can be -1, so a getter that succeeds without writing is noticed.
        int dropped = -1;
        EXPECT_EQ(quality->get_FramesDroppedInRenderer(&dropped), S_OK);
        EXPECT_EQ(dropped, step.dropped) << "at " << step.clockSeconds << " s";
    }
    for (const ShownFrame& frame : Shown()) {
        EXPECT_TRUE(frame.reading.coloursInPlace);
        // The number drawn in the pixels must match the one computed from the start time, which
        // catches a right time on a wrong picture.
        EXPECT_EQ(frame.reading.picture, PictureOf(frame.start)) << "the picture carries its own time";
    }
}

// The same scripts on the catalogue's renderer, which has no display in this program: the
// pictures' times alone, without a copy, end the stream exactly when the shown pictures do.
TEST_P(VideoRendererClockTest, WithoutADisplayTheEndComesAtTheSameTime) {
    const ClockScript& script = GetParam();
    ManualClock* clock = AddManualClock();
    // No renderer was added by hand, so RenderFile has to bring in the catalogue's own.
    ASSERT_EQ(graph->RenderFile(Wide(Film(script.filmSeconds)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // Only the clock times and the completion flags of the script are used. Waiting 150 ms on each
    // step that should not complete catches an end that comes too early.
    for (const ClockStep& step : script.steps) {
        clock->Set(step.clockSeconds);
        const bool completed = WaitForEvent(graph.Get(), EC_COMPLETE, step.completed ? 5000 : 150);
        EXPECT_EQ(completed, step.completed) << "at " << step.clockSeconds << " s";
    }
}

// A picture is late once its tenth of a second is over. In the second script, going from 0.15 to
// 0.55 s drops 2, 3 and 4 and shows 5, due at 0.5. In the third, 0.75 s is more than half a second
// after picture 1, so 2 is shown though late, 3 to 6 are dropped and 7 is on time; at 5.0 s
// picture 8 is shown for the same reason and 9 becomes the fifth drop. The end comes when the last
// picture's time is over, not when it appears: 0.5 s in the first script.
INSTANTIATE_TEST_SUITE_P(Scripts, VideoRendererClockTest,
    testing::Values(
        ClockScript{"EachInItsTurn", 0.5,
                    {{0.0, {0}, false, 0}, {0.1, {0, 1}, false, 0}, {0.25, {0, 1, 2}, false, 0},
                     {0.3, {0, 1, 2, 3}, false, 0}, {0.45, {0, 1, 2, 3, 4}, false, 0}, {0.5, {0, 1, 2, 3, 4}, true, 0}}},
        ClockScript{"LateFramesAreDropped", 1.0,
                    {{0.0, {0}, false, 0}, {0.15, {0, 1}, false, 0}, {0.55, {0, 1, 5}, false, 3},
                     {0.95, {0, 1, 5, 9}, false, 6}, {1.0, {0, 1, 5, 9}, true, 6}}},
        // The last picture, late too, is dropped once the one before it has been shown.
        ClockScript{"ALateFrameIsShownAfterHalfASecondWithout", 1.0,
                    {{0.0, {0}, false, 0}, {0.15, {0, 1}, false, 0}, {0.75, {0, 1, 2, 7}, false, 4},
                     {5.0, {0, 1, 2, 7, 8}, true, 5}}}),
    [](const testing::TestParamInfo<ClockScript>& info) { return std::string(info.param.name); });

TEST_F(VideoRendererTest, PlaysToTheEndOnTheSystemClockInOrderAndCompletesOnce) {
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(1.0)).c_str(), nullptr), S_OK);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    // The last picture starts at 0.9 s and lasts until 1.0 s, so ending on its arrival would be
    // too early to pass.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 950ms) << "not before the last frame's time";
    EXPECT_FALSE(WaitForEvent(graph.Get(), EC_COMPLETE, 200)) << "once";
    const std::vector<int> shown = ShownPictures();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    // Gaps are allowed, since a busy machine may drop pictures on the real clock; repeats and
    // steps back are not.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]);
}

TEST_F(VideoRendererTest, AFilmWithSoundCompletesOnceBothEnded) {
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(1.0, true)).c_str(), nullptr), S_OK);
    ComPtr<IBaseFilter> audio;
    // Proves that the sound was connected too; without it the case would only repeat the silent
    // one.
    EXPECT_EQ(graph->FindFilterByName(u"Audio Renderer", audio.Put()), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    EXPECT_FALSE(WaitForEvent(graph.Get(), EC_COMPLETE, 200));
    EXPECT_EQ(ShownPictures().front(), 0);
    // Half of the ten pictures is enough here, as drops are allowed.
    EXPECT_GE(ShownPictures().back(), 5) << "the pictures moved with the sound";
}

TEST_F(VideoRendererTest, PausedTheStateIsReachedOnceTheFirstPictureIsOnShow) {
    ComPtr<IBaseFilter> renderer = AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(1.0)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    FILTER_STATE reached = State_Stopped;
    // The call waits up to five seconds for the pause to complete. The picture is then looked for
    // without further waiting, so it must be there by the time the state is reported.
    EXPECT_EQ(renderer->GetState(5000, &reached), S_OK);
    EXPECT_EQ(reached, State_Paused);
    EXPECT_FALSE(Shown().empty());
}

TEST_F(VideoRendererTest, RunFromStoppedStartsTheSoundOnlyOnceTheFirstPictureIsOnShow) {
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(1.0, true)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // Read straight after Run, on purpose without WaitFor: a picture that arrives only later must
    // fail the case.
    const std::vector<ShownFrame> shown = Shown();
    ASSERT_FALSE(shown.empty()) << "the audio clock would otherwise run ahead of a picture still being decoded";
    EXPECT_EQ(shown.front().reading.picture, 0);
}

TEST_F(VideoRendererTest, SeekingWhilePausedShowsThePictureAtTheTargetAndPlaysOnFromThere) {
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(2.0)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_TRUE(WaitFor([] { return !Shown().empty(); })) << "paused, the first picture shows";
    ComPtr<IMediaPosition> position;
    ASSERT_EQ(graph.As(IID_IMediaPosition, &position), S_OK);
    // Pictures last a tenth of a second, so 1.55 s falls in the middle of picture 15, which runs
    // from 1.5 to 1.6 s.
    ASSERT_EQ(position->put_CurrentPosition(1.55), S_OK);
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= 2; }));
    // Entry 0 is the first picture from before the seek, so the target is entry 1.
    const ShownFrame target = Shown()[1];
    EXPECT_EQ(target.reading.picture, 15) << "the picture on screen at 1.55 s, decoded on from the key picture at 1 s";
    // This is 15,000,000 less 15,500,000, or -500,000: the picture began 0.05 s before the target
    // and so has a negative start.
    EXPECT_EQ(target.start, 15 * kPictureTime - static_cast<REFERENCE_TIME>(1.55 * UNITS)) << "times from the target";
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const std::vector<ShownFrame> shown = Shown();
    EXPECT_GE(shown.back().reading.picture, 17);
    // Starts at 2 to compare with the target and leave out the jump of the seek. Strictly greater
    // also means that running on does not show the target a second time.
    for (size_t i = 2; i < shown.size(); ++i) EXPECT_GT(shown[i].reading.picture, shown[i - 1].reading.picture);
}

TEST_F(VideoRendererTest, BottomUpRowsAreShownUpright) {
    ComPtr<IBaseFilter> renderer = AddRecordingRenderer();
    ComPtr<IBaseFilter> source;
    ASSERT_EQ(CreateMediaSource(Wide(Film(0.5)).c_str(), source.Put()), S_OK);
    ASSERT_EQ(graph->AddFilter(source.Get(), u"Source"), S_OK);
    ComPtr<IPin> output;
    ComPtr<IPin> input;
    ASSERT_EQ(source->FindPin(u"Video", output.Put()), S_OK);
    ASSERT_EQ(renderer->FindPin(u"In", input.Put()), S_OK);
    MediaTypeRecord bottomUp;
    MakeVideoType(&bottomUp, MEDIASUBTYPE_RGB32, 128, 96, 32, BI_RGB);
    // RenderFile would settle on an earlier offer, so the pins are connected directly with this
    // type to force RGB32 with a positive height.
    ASSERT_EQ(graph->ConnectDirect(output.Get(), input.Get(), &bottomUp), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_TRUE(WaitFor([] { return !Shown().empty(); }));
    EXPECT_TRUE(Shown()[0].reading.coloursInPlace) << "red top left, green top right, blue bottom left";
    EXPECT_EQ(Shown()[0].reading.picture, 0);
}

TEST_F(VideoRendererTest, StopWhileFramesWaitForTheirTimeReturnsAtOnceAndPlaysAgainFromTheStart) {
    // The clock stays at zero, so only picture 0 is due and the ones after it are held until Stop
    // must release them.
    ManualClock* clock = AddManualClock();
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(1.0)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitFor([] { return !Shown().empty(); }));
    // Time for the source to fill every buffer and wait for another.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(StopsWithin(5s));
    // Empties the record so that entry 0 below can only come from the second run.
    RecordingDisplay::Forget();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitFor([] { return !Shown().empty(); }));
    EXPECT_EQ(Shown()[0].reading.picture, 0);
    // Far past the one second of film, so nothing is left to wait for and the end must follow at
    // once.
    clock->Set(10.0);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 5000));
}

TEST_F(VideoRendererTest, StopDuringPlaybackWithSoundReturnsPromptly) {
    AddRecordingRenderer();
    ASSERT_EQ(graph->RenderFile(Wide(Film(2.0, true)).c_str(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // Three pictures show that playback is really flowing, so Stop meets both streams at work and
    // not at their start.
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= 3; }));
    EXPECT_TRUE(StopsWithin(5s));
}

}  // namespace
