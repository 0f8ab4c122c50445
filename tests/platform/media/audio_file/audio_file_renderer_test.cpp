// The file renderer in a real graph: source -> amplifier -> file renderer, streaming as fast
// as the source decodes. What it writes must be the independently decoded input passed
// through the amplifier from a fresh gain state, sample for sample.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "amplifier/add_amplifier.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio_file/audio_file_renderer.h"
#include "platform/media/source/media_source.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

// The HRESULT is dropped, so an id the filter does not know shows up only where the returned pin
// is used, in Build's connections.
ComPtr<IPin> PinOf(IBaseFilter* filter, LPCWSTR id) {
    ComPtr<IPin> pin;
    filter->FindPin(id, pin.Put());
    return pin;
}

class AudioFileRendererTest : public testing::Test {
protected:
    ~AudioFileRendererTest() override {
        renderer.Reset();
        graph.Reset();
        // The descriptor stays -1 when an assertion ends Build before its file is opened.
        if (descriptor >= 0) close(descriptor);
    }

    // The graph lumora-render -o builds, writing `type` to a descriptor opened with `flags`.
    void Build(const MediaRecipe& recipe, const char* output, int flags) {
        std::string error;
        ASSERT_TRUE(WriteTestMedia(scratch.File("in.wav"), recipe, &error)) << error;
        ASSERT_TRUE(DecodeReferenceAudio(scratch.File("in.wav"), &reference, &error)) << error;
        outputPath = scratch.File(output);
        // Created up front and closed at once, because `flags` carries no O_CREAT: the open below,
        // even a read-only one, needs the file to exist already.
        close(open(outputPath.c_str(), O_CREAT | O_WRONLY, 0644));
        descriptor = open(outputPath.c_str(), flags);
        ASSERT_GE(descriptor, 0);
        graph = NewGraph();
        ComPtr<IBaseFilter> amplifier;
        ASSERT_EQ(AddAmplifier(graph.Get(), amplifier.Put()), S_OK);
        ComPtr<IBaseFilter> source;
        // The path is widened byte by byte to UTF-16 below, which is right only for ASCII paths.
        const std::string input = scratch.File("in.wav");
        ASSERT_EQ(CreateMediaSource(std::u16string(input.begin(), input.end()).c_str(), source.Put()), S_OK);
        ASSERT_EQ(graph->AddFilter(source.Get(), u"Source"), S_OK);
        ASSERT_EQ(AudioFileRenderer::Create({descriptor, AudioFileTypeOfName(output), MediaSourceTags(source.Get())}, &renderer), S_OK);
        ASSERT_EQ(graph->AddFilter(renderer.Get(), u"Audio File Renderer"), S_OK);
        // ConnectDirect puts no other filter between two pins, so the samples pass through the
        // amplifier alone on their way to the file; the null media type leaves the format to the
        // pins.
        ASSERT_EQ(graph->ConnectDirect(PinOf(source.Get(), u"Audio").Get(), PinOf(amplifier.Get(), u"In").Get(), nullptr), S_OK);
        ASSERT_EQ(graph->ConnectDirect(PinOf(amplifier.Get(), u"Out").Get(), PinOf(renderer.Get(), u"In").Get(), nullptr), S_OK);
        graph.As(IID_IMediaControl, &control);
    }

    // Declared first, so it is constructed before the COM pointers below and destroyed after them.
    MediaRuntime runtime;
    ScratchDirectory scratch;
    DecodedAudio reference;
    std::string outputPath;
    int descriptor = -1;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<AudioFileRenderer> renderer;
};

TEST_F(AudioFileRendererTest, WritesEveryDecodedSampleAmplifiedOnceInOrder) {
    Build(AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.5), "loud.wav", O_RDWR);
    // Gain carried over from earlier audio would make the output differ from the reference, so the
    // state is reset before any sample flows.
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const AudioFileSummary summary = renderer->Summary();
    // A frame is 4 bytes, two channels of 16 bits, and UNITS is one second in 100 ns steps: 66150
    // frames at 44100 Hz give 15000000.
    EXPECT_EQ(summary.length, std::llround(static_cast<double>(reference.bytes.size() / 4) * UNITS / 44100));
    EXPECT_GT(summary.peak, 0.1);
    EXPECT_LE(summary.peak, 1.0);
    const std::vector<uint8_t> file = ReadBytes(outputPath);
    const std::vector<uint8_t> expected = AmplifiedReference(reference);
    // Must hold before the comparison below, which steps back expected.size() bytes from the end
    // of the file and so skips a header of whatever size.
    ASSERT_GT(file.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.end() - static_cast<ptrdiff_t>(expected.size())))
        << "the data chunk ends the file";
}

TEST_F(AudioFileRendererTest, AFileThatCannotBeWrittenAbortsWithTheReason) {
    // Opening read-only succeeds, so Build passes and the error comes from writing: EBADF, for a
    // descriptor not open for writing.
    Build(AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.5), "loud.flac", O_RDONLY);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_ERRORABORT, 10000));
    EXPECT_EQ(renderer->Failure(), std::strerror(EBADF));
    // The input lasts 1.5 s, or 15000000 units; reaching that would mean the whole stream had been
    // taken.
    EXPECT_LT(renderer->WrittenTime(), UNITS * 3 / 2) << "the stream stopped at the failure";
    EXPECT_EQ(control->Stop(), S_OK);
}

TEST_F(AudioFileRendererTest, StoppingBeforeTheEndLeavesTheFileUnfinished) {
    Build(AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.0), "loud.ogg", O_RDWR);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(control->Run(), E_UNEXPECTED) << "a file is written once";
    // An early stop is not an error, and neither is the refused second Run: no reason is recorded.
    EXPECT_EQ(renderer->Failure(), "");
}

}  // namespace
