/*
 * Serves decoded audio to the connected input pin, pushing it from a thread of its own.
 * Negotiation comes first: a proposed media type is checked against the decoder's formats, and the
 * adopted one lands in `connected`, which drives buffer sizes, the decoder's output and the byte
 * arithmetic of streaming. StartStreaming then launches Stream, which loops over taking an empty
 * sample, having Fill pack it and passing it on. `pending` and `pendingFrames` belong to that
 * thread while it runs, so they are reset only after it has been joined.
 */
#include "platform/media/audio_output_pin.h"

#include <algorithm>
#include <cstring>

#include "framework/task_string.h"
#include "platform/dshow/errors.h"
#include "platform/media/media_source.h"
#include "platform/media/media_type_enumerator.h"

namespace {

// Buffers of about 50 ms: few wake-ups, and still a quick start.
constexpr int kBufferMilliseconds = 50;
constexpr LONG kBufferCount = 4;

// The speaker mask is left out because PcmFormatOfMediaType reports it as 0; comparing it would
// refuse a type built from an offered format that has a mask.
bool SameLayout(const PcmFormat& a, const PcmFormat& b) {
    return a.sampleFormat == b.sampleFormat && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

}  // namespace

AudioOutputPin::AudioOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<AudioDecoder> decoder)
    : OutputPinBase(source, lock, u"Audio"), source(source), decoder(std::move(decoder)) {
    // The parameter hides the member and has already been moved from, hence `this->`. The decoder
    // must offer at least one format, as front() of an empty list is undefined.
    connected = this->decoder->OfferedFormats().front();
}

AudioOutputPin::~AudioOutputPin() { StopStreaming(); }

HRESULT AudioOutputPin::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking) return HandOutInterface(static_cast<IMediaSeeking*>(this), object);
    return OutputPinBase::InnerQueryInterface(iid, object);
}

HRESULT AudioOutputPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    PcmFormat format;
    if (type == nullptr || !PcmFormatOfMediaType(*type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    for (const PcmFormat& offered : decoder->OfferedFormats()) {
        if (SameLayout(offered, format)) return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioOutputPin::AdoptMediaType(const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(OutputPinBase::AdoptMediaType(type));
    PcmFormat format;
    PcmFormatOfMediaType(*type, &format);
    for (const PcmFormat& offered : decoder->OfferedFormats()) {
        // Takes the decoder's own entry, not the parsed format, which has lost the speaker mask.
        if (SameLayout(offered, format)) connected = offered;
    }
    decoder->SetOutputFormat(connected);
    return S_OK;
}

HRESULT AudioOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    std::vector<std::shared_ptr<MediaTypeRecord>> offered;
    for (const PcmFormat& format : decoder->OfferedFormats()) {
        auto record = std::make_shared<MediaTypeRecord>();
        // MakeAudioMediaType overwrites the record without freeing, so whatever the record owns
        // has to go first.
        ReleaseTypeBody(record.get());
        RETURN_IF_FAILED(MakeAudioMediaType(format, record.get()));
        offered.push_back(record);
    }
    *types = MediaTypeEnumerator::Create(std::move(offered));
    return S_OK;
}

HRESULT AudioOutputPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Audio", id); }

HRESULT AudioOutputPin::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) {
    const LONG frameBytes = connected.BytesPerFrame();
    ALLOCATOR_PROPERTIES wanted = *requested;
    wanted.cBuffers = std::max(wanted.cBuffers, kBufferCount);
    // At the lowest rates 50 ms is less than one frame; a buffer always holds one.
    const LONG frames = std::max(1, connected.sampleRate * kBufferMilliseconds / 1000);
    // At 44100 Hz this is 2205 frames, or 8820 bytes in 16-bit stereo; a larger request stands.
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, frames * frameBytes);
    ALLOCATOR_PROPERTIES actual{};
    RETURN_IF_FAILED(allocator->SetProperties(&wanted, &actual));
    // The allocator may grant less than asked. One whole frame is the least that works, since Fill
    // counts capacity in whole frames.
    return actual.cbBuffer >= frameBytes && actual.cBuffers >= 1 ? S_OK : E_FAIL;
}

HRESULT AudioOutputPin::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) return E_POINTER;
    *duration = source->File().Duration();
    return S_OK;
}

HRESULT AudioOutputPin::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

HRESULT AudioOutputPin::GetCurrentPosition(LONGLONG* current) {
    if (current == nullptr) return E_POINTER;
    *current = source->SegmentStart();
    return S_OK;
}

HRESULT AudioOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
    // A call without a position or the absolute flag succeeds and moves nothing. The stop
    // arguments are ignored, which is why GetStopPosition can answer with the duration.
    if (current == nullptr || (currentFlags & AM_SEEKING_AbsolutePositioning) == 0) return S_OK;
    return source->SeekTo(*current);
}

void AudioOutputPin::StartStreaming(REFERENCE_TIME position) {
    // Joining first gives this thread sole use of the fields reset below, and assigning to a
    // std::thread that is still joinable would terminate the process. Clearing the flag before the
    // join could let the old loop run on.
    StopStreaming();
    stopRequested = false;
    pendingFrames = 0;
    streamer = std::thread(&AudioOutputPin::Stream, this, position);
}

void AudioOutputPin::StopStreaming() {
    stopRequested = true;
    // Not joinable before the first start or after an earlier join, so repeated calls are
    // harmless.
    if (streamer.joinable()) streamer.join();
}

void AudioOutputPin::Stream(REFERENCE_TIME segmentStart) {
    PassNewSegment(segmentStart, source->File().Duration(), 1.0);
    int64_t framesSent = 0;
    bool ended = false;
    while (!stopRequested && !ended) {
        IMediaSample* sample = nullptr;
        // Fails once the allocator is decommitted: the filter is stopping.
        if (FAILED(GetOutputBuffer(&sample, nullptr, nullptr, 0))) return;
        // Taken before Fill, which advances the count.
        const bool first = framesSent == 0;
        const bool filled = Fill(sample, &framesSent, &ended);
        if (filled && first) sample->SetDiscontinuity(TRUE);
        const HRESULT delivered = filled ? PassSample(sample) : S_OK;
        sample->Release();
        if (FAILED(delivered)) return;
    }
    // A stop or a failed delivery sends no end of stream; only running out of audio does.
    if (ended && !stopRequested) PassEndOfStream();
}

bool AudioOutputPin::Fill(IMediaSample* sample, int64_t* framesSent, bool* ended) {
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const int frameBytes = connected.BytesPerFrame();
    const int capacity = sample->GetSize() / frameBytes;
    int filled = 0;
    // A decoder block rarely matches a sample, so the rest waits in `pending` for the next call.
    // With room for 2205 frames and blocks of 1024, the sample takes 1024, 1024 and 157, leaving
    // 867.
    while (filled < capacity) {
        if (pendingFrames == 0 && decoder->Next(&pending, &pendingFrames) != S_OK) {
            pendingFrames = 0;
            *ended = true;
            break;
        }
        const int count = std::min(pendingFrames, capacity - filled);
        std::memcpy(buffer + static_cast<size_t>(filled) * frameBytes, pending, static_cast<size_t>(count) * frameBytes);
        pending += static_cast<size_t>(count) * frameBytes;
        pendingFrames -= count;
        filled += count;
    }
    if (filled == 0) return false;
    sample->SetActualDataLength(filled * frameBytes);
    // Both times come from the running total, so rounding never adds up and each stop equals the
    // next start. At 44100 Hz, frames 0 to 2205 span 0 to 500000 units of 100 ns.
    REFERENCE_TIME start = av_rescale(*framesSent, UNITS, connected.sampleRate);
    REFERENCE_TIME stop = av_rescale(*framesSent + filled, UNITS, connected.sampleRate);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    *framesSent += filled;
    return true;
}
