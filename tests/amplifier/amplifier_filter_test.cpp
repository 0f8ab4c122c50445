/*
 * Checks the amplifier filter through a small test graph, through its interfaces and by direct
 * calls to its framework operations. The fixture builds an amplifier per test; Connect puts it
 * between a source and a sink, and a test then runs the graph, delivers samples and takes what
 * reached the sink. Expected samples come from a reference gain stage fed the same values in the
 * same order, since a sample can change the gain the next one meets. That gain state and the
 * audioSeen flag outlive a filter object, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "amplifier/amplifier_filter.h"
#include "amplifier/audio_seen.h"
#include "amplifier/gain_state_for_testing.h"
#include "framework/in_place_input_pin.h"
#include "platform/com/com_ptr.h"
#include "platform/com/memory_stream.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/seeking.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_graph.h"
#include "tests/framework/support/test_sink.h"
#include "tests/amplifier/reference_gain_stage.h"
#include "tests/framework/support/test_source.h"

namespace {

// Stereo at 44100 Hz makes a 16-bit frame 4 bytes long; the byte counts in the meter test rest on
// that.
constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 44100;

// The expected outputs at the test's stream format.
class ReferenceGain : public ReferenceGainStage {
public:
    ReferenceGain() : ReferenceGainStage(kChannels, kRate) {}
};

// The samples' memory image in the machine's own byte order, which is how the filter reads them
// from a buffer.
std::vector<BYTE> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<BYTE> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Integer division drops an odd last byte, so the copy stays within both vectors.
std::vector<int16_t> Samples16(const std::vector<BYTE>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Quiet material with a few loud peaks, so that both clipping and the slow rules act.
std::vector<int16_t> TestSignal(size_t count, int offset) {
    // The offset moves only the sine, so that it runs on from buffer to buffer. The peaks go by
    // the index within the call: 120 samples have them at 0 and 97. At the initial gain of 4 the
    // sine reaches at most 6000, while a peak of 30000 would become 120000 and clips.
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double wave = std::sin(0.05 * static_cast<double>(i + offset)) * 1500.0;
        samples[i] = static_cast<int16_t>(i % 97 == 0 ? 30000 : wave);
    }
    return samples;
}

// Holds one amplifier and, once Connect has run, the graph around it. The base class's SetUp runs
// first and its TearDown last, so everything here is released before the base winds up.
class AmplifierFilterTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // The gain state and the flag belong to the process. Without these resets a test would
        // start at whatever gain the one before it had reached.
        ResetGainStateForTesting();
        audioSeen.store(false, std::memory_order_relaxed);
        HRESULT result = S_OK;
        // The returned pointer is not released here; the reference that the test keeps is the one
        // QueryInterface puts into filter.
        IUnknown* inner = CreateAmplifier(nullptr, &result);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(result, S_OK);
        ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, filter.PutVoid()), S_OK);
        // settings and persist are further interfaces of the same object, each holding a reference
        // of its own.
        ASSERT_EQ(filter.As(IID_IAmplifierSettings, &settings), S_OK);
        ASSERT_EQ(filter.As(IID_IPersistStream, &persist), S_OK);
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16, kChannels, kRate);
        pcm8 = AudioType(WAVE_FORMAT_PCM, 8, kChannels, kRate);
    }

    void TearDown() override {
        // The graph goes first, while the filters it holds still have references here, and the
        // amplifier's own interfaces go last.
        graph.Reset();
        source.Reset();
        sink.Reset();
        settings.Reset();
        persist.Reset();
        filter.Reset();
        ResetGainStateForTesting();
        MediaTest::TearDown();
    }

    // The filter object behind the interface, for its framework operations.
    AmplifierFilter* Amplifier() { return static_cast<AmplifierFilter*>(filter.Get()); }

    // Looks a pin up by its identifier ("In", "Out"), which differs from the name that the pin
    // reports ("Input", "Output"). The returned pointer owns a reference.
    ComPtr<IPin> Pin(const char16_t* id) {
        ComPtr<IPin> pin;
        EXPECT_EQ(filter->FindPin(id, pin.Put()), S_OK);
        return pin;
    }

    // Source → amplifier ("Amplifier") → sink in a test graph, input then output.
    void Connect(const std::vector<const AM_MEDIA_TYPE*>& sourceTypes,
                 const std::vector<const AM_MEDIA_TYPE*>& sinkTypes) {
        // The input is connected before the output, so the amplifier already has an input type
        // when the sink's types are tried; the reconnection tests depend on this order. An ASSERT
        // that fails here leaves only this helper, and the calling test goes on.
        graph = TestGraph::Create();
        source = ComPtr<TestSource>::Adopt(TestSource::Create({sourceTypes}));
        sink = ComPtr<TestSink>::Adopt(TestSink::Create({sinkTypes}));
        ASSERT_EQ(graph->AddFilter(source.Get(), u"Source"), S_OK);
        ASSERT_EQ(graph->AddFilter(filter.Get(), u"Amplifier"), S_OK);
        ASSERT_EQ(graph->AddFilter(sink.Get(), u"Sink"), S_OK);
        ASSERT_EQ(graph->ConnectDirect(source->Output(), Pin(u"In").Get(), nullptr), S_OK);
        ASSERT_EQ(graph->ConnectDirect(Pin(u"Out").Get(), sink->Input(), nullptr), S_OK);
    }

    std::vector<BYTE> Saved() {
        ComPtr<MemoryStream> stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
        // FALSE asks Save to leave the dirty flag as it is, so looking at the bytes does not
        // disturb what IsDirty reports.
        EXPECT_EQ(persist->Save(stream.Get(), FALSE), S_OK);
        return stream->Bytes();
    }

    // Writes each code unit low byte first, as the saved text is stored: a space (0x20) becomes
    // the bytes 0x20 0x00.
    static std::vector<BYTE> Utf16(const std::u16string& text) {
        std::vector<BYTE> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<BYTE>(c & 0xFF));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
        return bytes;
    }

    ComPtr<IBaseFilter> filter;
    ComPtr<IAmplifierSettings> settings;
    ComPtr<IPersistStream> persist;
    // The types own their format blocks. Connect and the tests hand out plain pointers to them, so
    // they have to live as long as the test does.
    TypeRecord pcm16, pcm8;
    ComPtr<TestGraph> graph;
    ComPtr<TestSource> source;
    ComPtr<TestSink> sink;
};

// A sample whose actual length claims far more than its buffer holds.
class OverstatedSample final : public IMediaSample {
public:
    explicit OverstatedSample(std::vector<BYTE>* buffer) : buffer(buffer) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are constants because the sample lives on the test's stack: no Release may
    // destroy it, and nobody may use it after the test returns.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Hands out the vector's own storage, so a change made in place can be read from the vector
    // afterwards.
    HRESULT GetPointer(BYTE** data) override {
        *data = buffer->data();
        return S_OK;
    }
    // The true size in bytes, and the only bound that a reader can rely on here: the actual length
    // below claims 1048576 bytes whatever the vector holds.
    LONG GetSize() override { return static_cast<LONG>(buffer->size()); }
    LONG GetActualDataLength() override { return 1 << 20; }
    HRESULT GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    HRESULT IsSyncPoint() override { return S_FALSE; }
    HRESULT SetSyncPoint(BOOL) override { return E_NOTIMPL; }
    HRESULT IsPreroll() override { return S_FALSE; }
    HRESULT SetPreroll(BOOL) override { return E_NOTIMPL; }
    HRESULT SetActualDataLength(LONG) override { return E_NOTIMPL; }
    // S_FALSE says that the sample brings no new type, so the type adopted before stays in force.
    HRESULT GetMediaType(AM_MEDIA_TYPE**) override { return S_FALSE; }
    HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT IsDiscontinuity() override { return S_FALSE; }
    HRESULT SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
    HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }

private:
    std::vector<BYTE>* buffer;
};

}  // namespace

TEST_F(AmplifierFilterTest, AmplifiesSixteenBitSamplesInPlaceOnTheirWayDownstream) {
    Connect({pcm16.get()}, {pcm16.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    // One reference serves all four buffers, so the test also fails if the filter starts its gain
    // afresh at a buffer boundary.
    ReferenceGain reference;
    for (int buffer = 0; buffer < 4; ++buffer) {
        const std::vector<int16_t> input = TestSignal(120, buffer * 120);
        std::vector<int16_t> expected;
        for (int16_t v : input) expected.push_back(reference.Amplify16(v));
        ASSERT_EQ(source->Deliver({Bytes16(input)}), S_OK);
        // Taking the samples also removes them from the sink, which is why one is expected each
        // time round.
        const auto received = sink->InputPin()->TakeSamples();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(Samples16(received[0].data), expected) << "buffer " << buffer;
        // The sink must receive the very buffer that the source sent: the amplifier changes the
        // samples where they lie and makes no copy.
        EXPECT_EQ(received[0].buffer, source->DeliveredBuffers()[buffer]);
    }
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
}

TEST_F(AmplifierFilterTest, TheFirstSamplesMeetTheInitialGain) {
    Connect({pcm16.get()}, {pcm16.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    // A single 16-bit sample is only half a stereo frame, yet it is amplified: the stage works
    // sample by sample. 1000 times the initial gain of 4 gives 4000.
    ASSERT_EQ(source->Deliver({Bytes16({1000})}), S_OK);
    EXPECT_EQ(Samples16(sink->InputPin()->TakeSamples()[0].data), std::vector<int16_t>{4000});
    // A clip cuts the gain, so the state is reset before each extreme value to have it meet the
    // gain of 4 too. Both products lie far outside the 16-bit range and must stop at its ends
    // instead of wrapping round.
    ResetGainStateForTesting();
    ASSERT_EQ(source->Deliver({Bytes16({-32768})}), S_OK);
    ResetGainStateForTesting();
    ASSERT_EQ(source->Deliver({Bytes16({32767})}), S_OK);
    const auto received = sink->InputPin()->TakeSamples();
    EXPECT_EQ(Samples16(received[0].data), std::vector<int16_t>{-32768});
    EXPECT_EQ(Samples16(received[1].data), std::vector<int16_t>{32767});
}

TEST_F(AmplifierFilterTest, AnEmptyBufferStillRaisesAudioSeen) {
    Connect({pcm16.get()}, {pcm16.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    // The sample carries no bytes. It still counts as audio seen, but no value reaches the stage,
    // so the gain stays at its initial 4.
    ASSERT_EQ(source->Deliver({{}}), S_OK);
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
    EXPECT_EQ(ReadGainStateForTesting().gain, 4.0);
}

TEST_F(AmplifierFilterTest, SettingsChangeNoOutputSample) {
    Connect({pcm16.get()}, {pcm16.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    const std::vector<int16_t> input = TestSignal(120, 0);
    ASSERT_EQ(source->Deliver({Bytes16(input)}), S_OK);
    // Both deliveries have to start from the same gain state; otherwise the first buffer's clips
    // would make the second differ whatever the settings do.
    ResetGainStateForTesting();
    ASSERT_EQ(settings->SetSetting(-5), S_OK);
    ASSERT_EQ(settings->SetMode(1), S_OK);
    ASSERT_EQ(source->Deliver({Bytes16(input)}), S_OK);
    const auto received = sink->InputPin()->TakeSamples();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].data, received[1].data);
    // Rules out that the two outputs agree merely because nothing was amplified.
    EXPECT_NE(received[0].data, Bytes16(input));
}

TEST_F(AmplifierFilterTest, ANewOutputTypeHasTheGraphReconnectTheInputWithIt) {
    // The source's first type goes to the input; the sink takes only 8-bit samples.
    Connect({pcm16.get(), pcm8.get()}, {pcm8.get()});
    // Serves only as an address to compare with the requests; it is never called through and holds
    // no reference.
    const IPin* input = Pin(u"In").Get();
    std::vector<bool> withType;
    for (const Reconnection& request : graph->Requests()) {
        EXPECT_EQ(request.pin, input);
        withType.push_back(request.withType);
    }
    // The request with a type also comes when the type stays the same, as the next test shows. The
    // one without a type, ahead of it, is what the change from 16 to 8 bits adds.
    EXPECT_EQ(withType, (std::vector<bool>{false, true}));
    AM_MEDIA_TYPE type;
    ASSERT_EQ(Pin(u"In")->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(SameType(type, *pcm8));
    // ConnectionMediaType gives the caller a copy with its own format block, which the caller must
    // free.
    ReleaseTypeBody(&type);

    ASSERT_EQ(graph->RunAll(), S_OK);
    // 8-bit codes have silence at 128. The first code, 136, lies 8 above it and becomes 128 + 4 *
    // 8 = 160; 0 and 255 are the two ends of the range and clip, which lowers the gain for the
    // codes after them.
    const std::vector<BYTE> input8 = {136, 128, 0, 255, 100, 200, 140, 120};
    ReferenceGain reference;
    std::vector<BYTE> expected;
    for (BYTE b : input8) expected.push_back(reference.Amplify8(b));
    ASSERT_EQ(source->Deliver({input8}), S_OK);
    EXPECT_EQ(sink->InputPin()->TakeSamples()[0].data, expected);
}

TEST_F(AmplifierFilterTest, AnUnchangedTypeAsksOnlyForTheFrameworksReconnection) {
    Connect({pcm16.get()}, {pcm16.get()});
    const auto requests = graph->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A request without a type would mean that the amplifier had asked for a reconnection itself,
    // although both sides already agree.
    EXPECT_TRUE(requests[0].withType);
}

TEST_F(AmplifierFilterTest, TheInputTakesOnlyTheAcceptedWaveFormats) {
    // The tag and the sample size are judged together: 32 bits pass as float, while 24-bit PCM and
    // 16-bit float are refused although each has a known tag. A refusal is S_FALSE, not an error
    // code.
    const TypeRecord float32 = AudioType(WAVE_FORMAT_IEEE_FLOAT, 32);
    const TypeRecord pcm24 = AudioType(WAVE_FORMAT_PCM, 24);
    const TypeRecord float16 = AudioType(WAVE_FORMAT_IEEE_FLOAT, 16);
    ComPtr<IPin> input = Pin(u"In");
    EXPECT_EQ(input->QueryAccept(pcm16.get()), S_OK);
    EXPECT_EQ(input->QueryAccept(float32.get()), S_OK);
    EXPECT_EQ(input->QueryAccept(pcm24.get()), S_FALSE);
    EXPECT_EQ(input->QueryAccept(float16.get()), S_FALSE);
    EXPECT_EQ(input->QueryAccept(VideoType().get()), S_FALSE);
}

// A type announced on a sample, made from the connected 16-bit stereo type.
struct AnnouncedType {
    const char* name;
    // Edits a copy of the connected format in place. It is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    void (*change)(WAVEFORMATEX* wave);
    bool accepted;
};

void PrintTo(const AnnouncedType& item, std::ostream* out) { *out << item.name; }

class AmplifierAnnouncedTypeTest : public AmplifierFilterTest, public ::testing::WithParamInterface<AnnouncedType> {};

// The samples are processed in the layout captured at connection: a new layout would turn
// into noise (float samples read as 16-bit ones), so only a type that keeps it passes.
TEST_P(AmplifierAnnouncedTypeTest, ATypeAnnouncedOnASamplePassesOnlyWhenItKeepsTheLayout) {
    // The change must work on a separate copy with its own format block, since pcm16 itself is
    // used for the connection just below.
    TypeRecord announced = CopyType(*pcm16);
    GetParam().change(reinterpret_cast<WAVEFORMATEX*>(announced->pbFormat));
    // The sink takes the new type too, so only the amplifier decides.
    Connect({pcm16.get()}, {pcm16.get(), announced.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    // One stereo frame. If it passes, both values meet the gain of 4 and come out as 4000 and
    // -4000.
    SampleContent sample{Bytes16({1000, -1000})};
    sample.newType = announced.get();
    const HRESULT delivered = source->Deliver(sample);
    const auto received = sink->InputPin()->TakeSamples();
    if (GetParam().accepted) {
        EXPECT_EQ(delivered, S_OK);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(Samples16(received[0].data), (std::vector<int16_t>{4000, -4000}));
    } else {
        // The refusal has to travel back to the source as the result of the delivery, with nothing
        // handed on to the sink.
        EXPECT_EQ(delivered, VFW_E_INVALIDMEDIATYPE);
        EXPECT_TRUE(received.empty());
    }
}

// The byte rate alone may change, because it does not affect how samples are read. The refused
// cases touch the tag, the sample size, the channel count, the rate or the block alignment.
// Float32 keeps its fields in step: 2 channels of 4 bytes make a block of 8.
INSTANTIATE_TEST_SUITE_P(
    Changes, AmplifierAnnouncedTypeTest,
    ::testing::Values(
        AnnouncedType{"SameLayout", [](WAVEFORMATEX*) {}, true},
        AnnouncedType{"OtherByteRateOnly", [](WAVEFORMATEX* w) { w->nAvgBytesPerSec /= 2; }, true},
        AnnouncedType{"Float32",
                      [](WAVEFORMATEX* w) {
                          w->wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
                          w->wBitsPerSample = 32;
                          w->nBlockAlign = 8;
                          w->nAvgBytesPerSec = 8 * w->nSamplesPerSec;
                      },
                      false},
        AnnouncedType{"Mono", [](WAVEFORMATEX* w) { w->nChannels = 1, w->nBlockAlign = 2; }, false},
        AnnouncedType{"OtherRate", [](WAVEFORMATEX* w) { w->nSamplesPerSec = 48000; }, false},
        AnnouncedType{"ThirtyTwoBits", [](WAVEFORMATEX* w) { w->wBitsPerSample = 32, w->nBlockAlign = 8; }, false},
        AnnouncedType{"OtherBlockAlignment", [](WAVEFORMATEX* w) { w->nBlockAlign = 8; }, false}),
    [](const ::testing::TestParamInfo<AnnouncedType>& info) { return info.param.name; });

TEST_F(AmplifierFilterTest, ModifySampleStaysWithinTheBuffer) {
    // A shallow copy: its format pointer is still the one pcm16 owns, so the copy must not be
    // freed.
    AM_MEDIA_TYPE type = *pcm16;
    // Sets the stream format without a graph, so that ModifySample can be called directly. The
    // null call after it must leave this type in force, as the samples below are still amplified
    // by it.
    ASSERT_EQ(Amplifier()->AdoptMediaType(PINDIR_INPUT, &type), S_OK);
    EXPECT_EQ(Amplifier()->AdoptMediaType(PINDIR_INPUT, nullptr), E_POINTER);
    // The buffer holds 6 bytes while the sample claims 1048576, so the filter has to limit the
    // length by GetSize.
    std::vector<BYTE> buffer = Bytes16({1000, -1000, 10});
    OverstatedSample sample(&buffer);
    EXPECT_EQ(Amplifier()->ModifySample(&sample), S_OK);
    // The reference keeps state between calls. The braced list below evaluates its elements from
    // left to right, so the three samples pass through it in buffer order.
    ReferenceGain reference;
    EXPECT_EQ(Samples16(buffer),
              (std::vector<int16_t>{reference.Amplify16(1000), reference.Amplify16(-1000), reference.Amplify16(10)}));
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
    EXPECT_EQ(Amplifier()->ModifySample(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, TwoAmplifiersShareOneGainState) {
    IUnknown* inner = CreateAmplifier(nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    ComPtr<IBaseFilter> second;
    ASSERT_EQ(inner->QueryInterface(IID_IBaseFilter, second.PutVoid()), S_OK);
    // Both filters are called directly, in turn, without a graph. One reference fed by both in
    // that order can match only if they work on the same gain state.
    AmplifierFilter* amplifiers[2] = {Amplifier(), static_cast<AmplifierFilter*>(second.Get())};
    AM_MEDIA_TYPE type = *pcm16;
    ReferenceGain reference;
    std::vector<int16_t> expected;
    std::vector<int16_t> output;
    for (int i = 0; i < 6; ++i) {
        AmplifierFilter* amplifier = amplifiers[i % 2];
        // Adopting the type again before each sample must leave the gain as it stands, or the
        // output would part from the reference, which is never reset.
        ASSERT_EQ(amplifier->AdoptMediaType(PINDIR_INPUT, &type), S_OK);
        // The first value, 6000, becomes 24000 and fits; the second, 12000, would become 48000 and
        // clips. The sixth, 36000, wraps to -29536 in the cast, and the expected side casts it the
        // same way.
        std::vector<BYTE> buffer = Bytes16({static_cast<int16_t>(6000 * (i + 1))});
        OverstatedSample sample(&buffer);
        amplifier->ModifySample(&sample);
        output.push_back(Samples16(buffer)[0]);
        expected.push_back(reference.Amplify16(static_cast<int16_t>(6000 * (i + 1))));
    }
    EXPECT_EQ(output, expected);
}

// The meter reads the stage's gain as it stood after each buffer (nothing before the first),
// and while kept each buffer's whole frames as they came in and as they went out, in order.
TEST_F(AmplifierFilterTest, TheMeterGivesTheStagesGainAndTheSamplesInAndOut) {
    ComPtr<IAmplifierMeter> meter;
    ASSERT_EQ(filter.As(IID_IAmplifierMeter, &meter), S_OK);
    // The -1 is a marker: it must survive the call, since with S_FALSE the meter has no gain to
    // write.
    double gain = -1.0;
    EXPECT_EQ(meter->GetGain(&gain), S_FALSE);
    EXPECT_EQ(gain, -1.0) << "nothing amplified yet";
    WAVEFORMATEX format{};
    EXPECT_EQ(meter->GetStreamFormat(&format), VFW_E_NOT_CONNECTED);
    Connect({pcm16.get()}, {pcm16.get()});
    ASSERT_EQ(graph->RunAll(), S_OK);
    ASSERT_EQ(meter->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, kChannels);
    EXPECT_EQ(format.nSamplesPerSec, static_cast<DWORD>(kRate));
    // 2 channels of 2 bytes make a block of 4, and 4 * 44100 gives 176400 bytes a second.
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.nAvgBytesPerSec, static_cast<DWORD>(4 * kRate));
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);

    std::vector<BYTE> in(4096);
    std::vector<BYTE> out(4096);
    // Starts at -1, so that the 0 expected below can only come from the meter.
    LONG length = -1;
    ASSERT_EQ(source->Deliver({Bytes16(TestSignal(40, 0))}), S_OK);
    ASSERT_EQ(meter->GetGain(&gain), S_OK);
    // The gain is compared exactly: the meter reports the stage's own value, not a rounded or
    // separately computed one.
    EXPECT_EQ(gain, ReadGainStateForTesting().gain);
    ASSERT_EQ(meter->ReadSamples(in.data(), out.data(), 4096, &length), S_OK);
    EXPECT_EQ(length, 0) << "not kept";

    ASSERT_EQ(meter->KeepSamples(TRUE), S_OK);
    std::vector<BYTE> sent;
    std::vector<BYTE> amplified;
    for (int buffer = 0; buffer < 3; ++buffer) {
        // 121 samples: 60 frames and half of one, which stays out of the copies.
        const std::vector<BYTE> bytes = Bytes16(TestSignal(121, 40 + buffer * 121));
        ASSERT_EQ(source->Deliver({bytes}), S_OK);
        // A buffer has 242 bytes, of which 240 make whole frames. The odd last sample is amplified
        // and reaches the sink like the others, so its 2 bytes are cut from both expected streams.
        sent.insert(sent.end(), bytes.begin(), bytes.end() - 2);
        // On the first pass the sink still holds the 40-sample buffer sent before keeping began;
        // back() picks the newest.
        const std::vector<BYTE> received = sink->InputPin()->TakeSamples().back().data;
        amplified.insert(amplified.end(), received.begin(), received.end() - 2);
    }
    ASSERT_EQ(meter->GetGain(&gain), S_OK);
    EXPECT_EQ(gain, ReadGainStateForTesting().gain);
    // Room for 6 bytes holds one frame of 4. The next read must go on right behind it and return
    // the other 716 of the 720 bytes kept.
    ASSERT_EQ(meter->ReadSamples(in.data(), out.data(), 6, &length), S_OK);
    EXPECT_EQ(length, 4) << "whole frames only";
    ASSERT_EQ(meter->ReadSamples(in.data() + 4, out.data() + 4, 4092, &length), S_OK);
    ASSERT_EQ(static_cast<size_t>(length) + 4, sent.size());
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), in.begin())) << "as they came in";
    EXPECT_TRUE(std::equal(amplified.begin(), amplified.end(), out.begin())) << "as they went out";

    ASSERT_EQ(meter->KeepSamples(FALSE), S_OK);
    ASSERT_EQ(source->Deliver({Bytes16(TestSignal(40, 0))}), S_OK);
    // Turning keeping off and on again must begin with nothing kept, although a buffer went
    // through in between.
    ASSERT_EQ(meter->KeepSamples(TRUE), S_OK);
    ASSERT_EQ(meter->ReadSamples(in.data(), out.data(), 4096, &length), S_OK);
    EXPECT_EQ(length, 0) << "nothing from while it was not kept";
    ASSERT_EQ(source->Deliver({Bytes16(TestSignal(40, 0))}), S_OK);
    ASSERT_EQ(meter->ReadSamples(in.data(), out.data(), 4096, &length), S_OK);
    // 40 samples of 2 bytes are 20 whole frames, so nothing is cut off here.
    EXPECT_EQ(length, 80);
    EXPECT_EQ(meter->ReadSamples(nullptr, out.data(), 4096, &length), E_POINTER);
    EXPECT_EQ(meter->ReadSamples(in.data(), out.data(), -4, &length), E_INVALIDARG);
    EXPECT_EQ(meter->GetGain(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, AnswersExactlyItsInterfaces) {
    const IID answered[] = {IID_IAmplifierSettings, IID_ISpecifyPropertyPages, IID_IPersistStream, IID_IAmplifierMeter,
                            IID_IBaseFilter,        IID_IMediaFilter,        IID_IPersist,       IID_IAMovieSetup,
                            IID_IUnknown};
    for (const IID& iid : answered) {
        ComPtr<IUnknown> face;
        EXPECT_EQ(filter->QueryInterface(iid, face.PutVoid()), S_OK) << FormatGuid(iid);
        EXPECT_TRUE(face) << FormatGuid(iid);
        // COM identity: asked for IUnknown, each interface of an object must give the same
        // pointer, or callers could not tell that two interfaces belong to one object.
        ComPtr<IUnknown> identity;
        ASSERT_EQ(face->QueryInterface(IID_IUnknown, identity.PutVoid()), S_OK);
        ComPtr<IUnknown> expected;
        ASSERT_EQ(filter->QueryInterface(IID_IUnknown, expected.PutVoid()), S_OK);
        EXPECT_EQ(identity.Get(), expected.Get()) << FormatGuid(iid);
    }
    const IID refused[] = {IID_IPin, IID_IMemInputPin, IID_IMediaSeeking, IID_IStream, IID_IQualityControl,
                           IID_IMediaSample};
    for (const IID& iid : refused) {
        // Points to itself just to be non-null, so that the null expected below shows that the
        // failing call cleared it.
        void* face = &face;
        EXPECT_EQ(filter->QueryInterface(iid, &face), E_NOINTERFACE) << FormatGuid(iid);
        EXPECT_EQ(face, nullptr);
    }
    EXPECT_EQ(filter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, ReportsItsClassIdThroughBothPersistInterfaces) {
    CLSID id = GUID_NULL;
    ASSERT_EQ(filter->GetClassID(&id), S_OK);
    EXPECT_EQ(id, CLSID_AmplifierFilter);
    // Cleared again, so that the id found through the first interface cannot pass for the second
    // one's answer.
    id = GUID_NULL;
    ASSERT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_EQ(id, CLSID_AmplifierFilter);
    EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, HasOnePropertyPage) {
    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(filter.As(IID_ISpecifyPropertyPages, &pages), S_OK);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], CLSID_AmplifierPropertyPage);
    // GetPages allocates the array with the COM task allocator, and the caller has to free it.
    CoTaskMemFree(ids.pElems);
    // Makes the allocation inside the next GetPages fail. pElems still holds the address freed
    // just above, so the null expected afterwards must have been written by the failing call.
    FailNextTaskAllocations(1);
    EXPECT_EQ(pages->GetPages(&ids), E_OUTOFMEMORY);
    EXPECT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems, nullptr);
    EXPECT_EQ(pages->GetPages(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, RegistrationHasNothingToDo) {
    ComPtr<IAMovieSetup> setup;
    ASSERT_EQ(filter.As(IID_IAMovieSetup, &setup), S_OK);
    // S_FALSE is a success code, so a caller that registers filters through this interface does
    // not take it for a failure.
    EXPECT_EQ(setup->Register(), S_FALSE);
    EXPECT_EQ(setup->Unregister(), S_FALSE);
}

TEST_F(AmplifierFilterTest, SettingsStartAtTenAndAcceptAnyValue) {
    LONG value = 0;
    ASSERT_EQ(settings->GetSetting(&value), S_OK);
    EXPECT_EQ(value, 10);
    // IsDirty answers S_OK when there are unsaved changes and S_FALSE when there are none; a new
    // object has none.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(settings->SetSetting(-5), S_OK);
    ASSERT_EQ(settings->GetSetting(&value), S_OK);
    EXPECT_EQ(value, -5);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ComPtr<MemoryStream> stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    // TRUE asks Save to clear the dirty flag once the settings are written.
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ASSERT_EQ(settings->ResetSetting(), S_OK);
    ASSERT_EQ(settings->GetSetting(&value), S_OK);
    EXPECT_EQ(value, 10);
    // Going back to the default is a change like any other and has to be saved, even though 10 is
    // also what a new object holds.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(settings->GetSetting(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, ModeIsZeroOrOne) {
    // Starts at 7, so that the 0 must come from the call.
    LONG value = 7;
    ASSERT_EQ(settings->GetMode(&value), S_OK);
    EXPECT_EQ(value, 0);
    for (const LONG bad : {2, -1}) {
        EXPECT_EQ(settings->SetMode(bad), E_INVALIDARG) << bad;
        ASSERT_EQ(settings->GetMode(&value), S_OK);
        EXPECT_EQ(value, 0);
        // A refused value must leave no trace: neither the mode nor the dirty flag may change.
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
    }
    ASSERT_EQ(settings->SetMode(1), S_OK);
    ASSERT_EQ(settings->GetMode(&value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(settings->GetMode(nullptr), E_POINTER);
}

TEST_F(AmplifierFilterTest, ANewObjectSavesVersionSettingAndMode) {
    const std::vector<BYTE> bytes = Saved();
    // Three fields of 11 characters and a space are 36 characters of 2 bytes each, 72 in all. The
    // width is fixed, so the largest size equals the actual one.
    EXPECT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes, Utf16(u"00000000000 00000000010 00000000000 "));
    ULARGE_INTEGER size{};
    ASSERT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 72u);
}

TEST_F(AmplifierFilterTest, SavedSettingsLoadIntoAnotherObject) {
    // The lowest LONG, written as a difference because 2147483648 does not fit the type before the
    // minus is applied. With its sign it fills the 11 characters of a field exactly.
    ASSERT_EQ(settings->SetSetting(-2147483647 - 1), S_OK);
    ASSERT_EQ(settings->SetMode(1), S_OK);
    const std::vector<BYTE> bytes = Saved();
    EXPECT_EQ(bytes, Utf16(u"00000000000 -2147483648 00000000001 "));

    ComPtr<IPersistStream> other;
    ASSERT_EQ(CreateAmplifier(nullptr, nullptr)->QueryInterface(IID_IPersistStream, other.PutVoid()), S_OK);
    ComPtr<MemoryStream> stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create(bytes));
    ASSERT_EQ(other->Load(stream.Get()), S_OK);
    // Loaded values equal what is stored, so loading must not mark the object as changed.
    EXPECT_EQ(other->IsDirty(), S_FALSE);
    ComPtr<IAmplifierSettings> loaded;
    ASSERT_EQ(other.As(IID_IAmplifierSettings, &loaded), S_OK);
    LONG value = 0;
    ASSERT_EQ(loaded->GetSetting(&value), S_OK);
    EXPECT_EQ(value, -2147483647 - 1);
    ASSERT_EQ(loaded->GetMode(&value), S_OK);
    EXPECT_EQ(value, 1);
}

TEST_F(AmplifierFilterTest, AFailedLoadKeepsWhatWasRead) {
    ASSERT_EQ(settings->SetMode(1), S_OK);
    // The version field is complete, but the setting's field breaks off at a letter. Load fails
    // there, leaving the setting at 0 rather than the default 10 or the digits 12, and never
    // reaches the mode, which keeps the 1 set above.
    ComPtr<MemoryStream> stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create(Utf16(u"00000000000 12x")));
    EXPECT_EQ(persist->Load(stream.Get()), VFW_E_INVALID_FILE_FORMAT);
    LONG value = 99;
    ASSERT_EQ(settings->GetSetting(&value), S_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(settings->GetMode(&value), S_OK);
    EXPECT_EQ(value, 1);
}

TEST_F(AmplifierFilterTest, StreamFailuresArePassedOn) {
    ComPtr<MemoryStream> stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    stream->FailNextCalls(1, STG_E_WRITEFAULT);
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), STG_E_WRITEFAULT);
    // The text begins with a valid version, so the error must be the stream's own and not a
    // complaint about the format.
    ComPtr<MemoryStream> reading = ComPtr<MemoryStream>::Adopt(MemoryStream::Create(Utf16(u"00000000000 ")));
    reading->FailNextCalls(20, STG_E_READFAULT);
    EXPECT_EQ(persist->Load(reading.Get()), STG_E_READFAULT);
}

TEST_F(AmplifierFilterTest, CreationReportsOnlyExhaustedMemory) {
    HRESULT result = E_ABORT;
    IUnknown* inner = CreateAmplifier(nullptr, &result);
    ASSERT_NE(inner, nullptr);
    // On success the result is not written, so a caller has to set it beforehand, as SetUp does
    // with S_OK.
    EXPECT_EQ(result, E_ABORT);
    ComPtr<IUnknown> owned;
    // Takes the reference that frees the object when owned goes out of scope, and shows that the
    // returned pointer is the object's identity.
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, owned.PutVoid()), S_OK);
    EXPECT_EQ(owned.Get(), inner);
}

TEST_F(AmplifierFilterTest, ItsPinsAreTheInPlacePins) {
    PIN_INFO info;
    ASSERT_EQ(Pin(u"In")->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.achName), u"Input");
    // QueryPinInfo adds a reference to the filter it returns; without this Release the amplifier
    // would never be freed.
    info.pFilter->Release();
    ASSERT_EQ(Pin(u"Out")->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.achName), u"Output");
    info.pFilter->Release();
}
