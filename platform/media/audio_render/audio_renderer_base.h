// What both audio renderers are: one input pin that takes the layouts a sound device plays
// (RendererTakesMediaType), and each sample placed at its own time (AudioTimeline: silence
// for a gap or a late start, after the amplifier, so that it still sees only the file's
// samples; overlaps trimmed) and handed to the renderer's sink as the device plays it
// (DeviceSamples). The sound device's renderer and the file writer's differ only in their
// sink, so a file gets exactly what the device would play. A derived renderer opens its sink
// when the filter leaves the stopped state and closes it when the filter stops. Graph thread,
// except where a method says otherwise.
#pragma once

#include <memory>

#include "framework/filter_base.h"
#include "platform/dshow/media_sample.h"
#include "platform/media/audio_render/audio_sink.h"
#include "platform/media/formats/audio_timeline.h"
#include "platform/media/formats/device_samples.h"

class AudioRendererInput;

class AudioRendererBase : public FilterBase {
public:
    ~AudioRendererBase() override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return 1; }
    PinBase* PinAt(int index) override;

    // For the input pin, streaming thread, under receiveLock: writes the sample at its time,
    // or right after the one before when it has none. S_OK, or the sink's failure.
    HRESULT Render(IMediaSample* sample);
    void EndOfStream();
    // A new segment begins with the next sample, at the sink's next frame. Streaming thread.
    void NewSegment();
    // Flush from the graph thread. Without a new segment after it (another track switched to
    // within the segment) the samples that follow go on in the segment's times from what the
    // sink had taken, the first of them joined to it exactly.
    void BeginFlush();
    void EndFlush();

    CriticalSection receiveLock;

protected:
    explicit AudioRendererBase(REFCLSID classId);

    // Opens the sink for the connection as the filter leaves the stopped state (UseSink).
    virtual HRESULT OpenSink() = 0;
    // Stops writing to the sink as the filter stops (UseSink with none).
    virtual void CloseSink() = 0;

    // The format of the connection; false when the pin is not connected.
    bool ConnectedFormat(PcmFormat* format) const;
    // Under filterLock and receiveLock: samples in `connected` go to `sink` from now on, the
    // stream starting at its next frame; with no sink they are dropped and the end of the
    // stream is complete at once. The sink stays the derived renderer's and must outlive its
    // use here.
    void UseSink(AudioSink* sink, const PcmFormat& connected);

    CriticalSection filterLock;
    std::unique_ptr<AudioRendererInput> input;

private:
    HRESULT WriteSilence(int64_t frames);

    // Set on the graph thread under filterLock and receiveLock; read under either.
    AudioSink* sink = nullptr;
    // The current sink's stream; under receiveLock.
    DeviceSamples samples;
    AudioTimeline timeline;
    int64_t segmentFirstFrame = 0;  // frames the sink had taken when the segment began
    int frameBytes = 0;
};
