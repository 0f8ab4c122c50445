#include "platform/media/source/detail/audio_output_pin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dshow/errors.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/source/media_source.h"

namespace {

// Buffers of about 50 ms: few wake-ups, and still a quick start.
constexpr int kBufferMilliseconds = 50;
constexpr LONG kBufferCount = 4;
// Containers round time stamps to their time base (a millisecond in Matroska): a jump this
// small between runs is rounding, not a gap.
constexpr REFERENCE_TIME kRoundingTolerance = UNITS / 200;
// A gap in the sound goes downstream as empty samples this far apart: the renderers lay its
// silence as they go, and the player, which takes audio that stops arriving for a stall,
// sees it arrive all through a gap of any length.
constexpr REFERENCE_TIME kQuietStep = UNITS;
// A track switched to is decoded from this far before where it starts to play: enough for
// any audio codec to settle (Opus asks for 80 ms).
constexpr REFERENCE_TIME kSwitchPreroll = UNITS / 5;

bool SameLayout(const PcmFormat& a, const PcmFormat& b) {
    return a.sampleFormat == b.sampleFormat && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

class TrackAudioOutputPin final : public AudioOutputPin {
public:
    TrackAudioOutputPin(MediaSource* source, CriticalSection* lock, std::vector<Track> played, int first)
        : AudioOutputPin(source, lock, u"Audio") {
        tracks = std::move(played);
        current = first;
        decoder = tracks[static_cast<size_t>(current)].decoder.get();
        connected = decoder->OfferedFormats().front();
    }
    ~TrackAudioOutputPin() override { StopStreaming(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override {
        PcmFormat format;
        if (type == nullptr || !PcmFormatOfMediaType(*type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
        for (const PcmFormat& offered : decoder->OfferedFormats()) {
            if (SameLayout(offered, format)) return S_OK;
        }
        return VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override {
        RETURN_IF_FAILED(OutputPinBase::AdoptMediaType(type));
        PcmFormat format;
        PcmFormatOfMediaType(*type, &format);
        for (const PcmFormat& offered : decoder->OfferedFormats()) {
            if (SameLayout(offered, format)) connected = offered;
        }
        decoder->SetOutputFormat(connected);
        return S_OK;
    }

    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override {
        if (types == nullptr) return E_POINTER;
        std::vector<std::shared_ptr<MediaTypeRecord>> offered;
        for (const PcmFormat& format : decoder->OfferedFormats()) {
            auto record = std::make_shared<MediaTypeRecord>();
            ReleaseTypeBody(record.get());
            RETURN_IF_FAILED(MakeAudioMediaType(format, record.get()));
            offered.push_back(record);
        }
        *types = MediaTypeEnumerator::Create(std::move(offered));
        return S_OK;
    }

    void Restart(REFERENCE_TIME position) override {
        decoder->Restart(position);
        deliveredEnd = position;
    }

    void ChooseStreams(bool isConnected) override {
        for (int track = 0; track < TrackCount(); ++track) {
            // With tracks to switch to, what the current one has read stays for a switch back.
            const MediaFile::StreamUse played = TrackCount() > 1 ? MediaFile::StreamUse::ReadAndKept : MediaFile::StreamUse::Read;
            const MediaFile::StreamUse use = !isConnected ? MediaFile::StreamUse::Off
                                           : track == current ? played
                                                              : MediaFile::StreamUse::Kept;
            Source()->File().SetStreamUse(TrackStream(track), use);
        }
    }

    void SwitchTrack(int track, REFERENCE_TIME position) override {
        current = track;
        decoder = tracks[static_cast<size_t>(current)].decoder.get();
        decoder->SetOutputFormat(connected);
        decoder->Restart(position);
        deliveredEnd = position;
        Source()->File().DropWaitingBefore(TrackStream(current), position - kSwitchPreroll);
    }

private:
    BufferNeeds Buffers() const override {
        const LONG frameBytes = connected.BytesPerFrame();
        // At the lowest rates 50 ms is less than one frame; a buffer always holds one.
        const LONG frames = std::max(1, connected.sampleRate * kBufferMilliseconds / 1000);
        return {kBufferCount, frames * frameBytes, frameBytes};
    }

    void OnStreamStart() override { pendingFrames = 0; }

    // Fills the sample with the next step into a gap, or with decoded audio; ended once the
    // stream has run out, with the last frames or with nothing.
    Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) override {
        if (!Pending()) return {false, true};
        if (pendingStart - deliveredEnd > kQuietStep) return Quiet(sample, segmentStart);
        return Frames(sample, segmentStart);
    }

    // Fills the sample with decoded audio that follows on without a jump in time, stamped
    // with the stream's own time from `segmentStart`.
    Filling Frames(IMediaSample* sample, REFERENCE_TIME segmentStart) {
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        const int frameBytes = connected.BytesPerFrame();
        const int capacity = sample->GetSize() / frameBytes;
        int filled = 0;
        bool ended = false;
        REFERENCE_TIME start = 0;
        while (filled < capacity) {
            if (!Pending()) {
                ended = true;
                break;
            }
            // A run that does not follow on from the sample (a gap or an overlap in the
            // stream's time) begins the next one, so that every sample is one stretch of time.
            if (filled > 0 && std::abs(pendingStart - (start + TimeOf(filled))) > kRoundingTolerance) break;
            if (filled == 0) start = pendingStart;
            filled += TakePending(buffer + static_cast<size_t>(filled) * frameBytes, capacity - filled);
        }
        if (filled == 0) return {false, ended};
        sample->SetActualDataLength(filled * frameBytes);
        deliveredEnd = start + TimeOf(filled);
        REFERENCE_TIME sampleStart = start - segmentStart;
        REFERENCE_TIME sampleStop = deliveredEnd - segmentStart;
        sample->SetTime(&sampleStart, &sampleStop);
        sample->SetSyncPoint(TRUE);
        return {true, ended};
    }

    // An empty sample one step into the gap before the pending run.
    Filling Quiet(IMediaSample* sample, REFERENCE_TIME segmentStart) {
        deliveredEnd += kQuietStep;
        REFERENCE_TIME at = deliveredEnd - segmentStart;
        sample->SetActualDataLength(0);
        sample->SetTime(&at, &at);
        sample->SetSyncPoint(TRUE);
        return {true, false};
    }

    // Decodes the next run when nothing is pending; false at the end of the stream.
    bool Pending() {
        if (pendingFrames > 0) return true;
        if (decoder->Next(&pending, &pendingFrames) != S_OK) {
            pendingFrames = 0;
            return false;
        }
        pendingStart = decoder->RunStart();
        return true;
    }

    // Copies up to `room` pending frames to `target`; returns how many.
    int TakePending(BYTE* target, int room) {
        const int count = std::min(pendingFrames, room);
        const size_t bytes = static_cast<size_t>(count) * connected.BytesPerFrame();
        std::memcpy(target, pending, bytes);
        pending += bytes;
        pendingFrames -= count;
        pendingStart += TimeOf(count);
        return count;
    }

    REFERENCE_TIME TimeOf(int frames) const { return av_rescale(frames, UNITS, connected.sampleRate); }

    AudioDecoder* decoder;  // the current track's
    PcmFormat connected;
    const uint8_t* pending = nullptr;  // decoded frames not yet delivered
    int pendingFrames = 0;
    REFERENCE_TIME pendingStart = 0;  // media time of the first pending frame
    // Media time at which the last sample ends, or where the output starts after a restart.
    REFERENCE_TIME deliveredEnd = 0;
};

}  // namespace

void AudioOutputPin::Decoding(int64_t* framesDelivered, REFERENCE_TIME* soundEnd) const {
    *framesDelivered = 0;
    for (const Track& track : tracks) *framesDelivered += track.decoder->FramesDelivered();
    *soundEnd = tracks[static_cast<size_t>(current)].decoder->DeliveredEnd();
}

std::unique_ptr<AudioOutputPin> MakeAudioOutputPin(MediaSource* source, CriticalSection* lock,
                                                   std::vector<AudioOutputPin::Track> tracks, int first) {
    return std::make_unique<TrackAudioOutputPin>(source, lock, std::move(tracks), first);
}
