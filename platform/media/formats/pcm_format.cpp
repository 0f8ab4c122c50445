/*
 * Translates between a decoder's sample layout, PcmFormat and the wave-format media types that
 * pins agree on. On the way out, OfferedPcmFormats lists candidates and MakeAudioMediaType packs
 * one into a type. On the way back, PcmFormatOfMediaType unpacks the block and
 * PcmFormatOfWaveFormat checks its fields, which is also how RendererTakesMediaType decides. The
 * speaker mask does not survive the trip, as a plain WAVEFORMATEX has no field for it.
 */
#include "platform/media/formats/pcm_format.h"

#include <cstdint>
#include <cstring>

#include "platform/com/task_memory.h"

namespace {

// Beyond these a stream is not something a device will play.
constexpr int kMaxChannels = 32;
constexpr int kMaxSampleRate = 768000;

// Audio devices play at most this many speakers.
constexpr int kMaxDeviceChannels = 8;

// What the amplifier takes: it refuses fewer than 8 and more than 2^31-1 samples per second,
// and audio must never reach the device around it.
constexpr int64_t kMinSamplesPerSecond = 8;
// Out of reach while the limits above hold: 32 channels at 768000 Hz make 24576000.
constexpr int64_t kMaxSamplesPerSecond = INT32_MAX;

bool IsOfferable(const PcmFormat& format) {
    // Multiplied in 64 bits because neither factor has been checked yet and the product could
    // overflow an int.
    const int64_t samplesPerSecond = int64_t{format.channels} * format.sampleRate;
    return format.channels > 0 && format.channels <= kMaxChannels && format.sampleRate > 0 &&
           format.sampleRate <= kMaxSampleRate && samplesPerSecond >= kMinSamplesPerSecond &&
           samplesPerSecond <= kMaxSamplesPerSecond;
}

bool IsDeliverable(AVSampleFormat format) {
    return format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S32 ||
           format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_DBL;
}

}  // namespace

// Zero while the sample format is not set, which leaves a default DeviceSamples without silence.
int PcmFormat::BytesPerFrame() const { return av_get_bytes_per_sample(sampleFormat) * channels; }

// A format read back from a wave format has mask 0, so it differs from the offered one when that
// had a mask.
bool PcmFormat::operator==(const PcmFormat& other) const {
    return sampleFormat == other.sampleFormat && sampleRate == other.sampleRate && channels == other.channels &&
           channelMask == other.channelMask;
}

// Collects candidates in order of preference, then drops those outside the limits. Twelve channels
// of planar 16-bit give S16 and FLT with 12 channels, then FLT in 7.1 and in stereo; a renderer
// takes only the last two.
std::vector<PcmFormat> OfferedPcmFormats(AVSampleFormat decoderFormat, int sampleRate, const AVChannelLayout& layout) {
    PcmFormat own;
    own.sampleFormat = av_get_packed_sample_fmt(decoderFormat);
    own.sampleRate = sampleRate;
    own.channels = layout.nb_channels;
    // The mask shares a union with other data, so it can be read only when the order is native.
    own.channelMask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    std::vector<PcmFormat> candidates;
    if (IsDeliverable(own.sampleFormat)) candidates.push_back(own);
    // From here on `own` is 32-bit float in either case, and the mixes below rely on that.
    if (own.sampleFormat != AV_SAMPLE_FMT_FLT) {
        own.sampleFormat = AV_SAMPLE_FMT_FLT;
        candidates.push_back(own);
    }
    // A device plays at most eight speakers: more are also offered mixed down.
    if (own.channels > kMaxDeviceChannels) {
        for (const uint64_t mask : {uint64_t{AV_CH_LAYOUT_7POINT1}, uint64_t{AV_CH_LAYOUT_STEREO}}) {
            own.channels = __builtin_popcountll(mask);
            own.channelMask = mask;
            candidates.push_back(own);
        }
    }
    std::vector<PcmFormat> offered;
    for (const PcmFormat& candidate : candidates) {
        if (IsOfferable(candidate)) offered.push_back(candidate);
    }
    return offered;
}

AVChannelLayout ChannelLayoutOf(const PcmFormat& format) {
    AVChannelLayout layout{};
    // A stereo mask on a 6-channel format yields 2 channels, so the default layout for 6 is used
    // instead.
    if (format.channelMask == 0 || av_channel_layout_from_mask(&layout, format.channelMask) < 0 ||
        layout.nb_channels != format.channels) {
        av_channel_layout_default(&layout, format.channels);
    }
    return layout;
}

WAVEFORMATEX WaveFormatOf(const PcmFormat& format) {
    const bool isFloat = format.sampleFormat == AV_SAMPLE_FMT_FLT || format.sampleFormat == AV_SAMPLE_FMT_DBL;
    WAVEFORMATEX wave{};
    wave.wFormatTag = isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.channels);
    wave.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
    wave.nBlockAlign = static_cast<WORD>(format.BytesPerFrame());
    // 16-bit stereo at 48000 Hz has blocks of 4 bytes and so 192000 bytes per second.
    wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
    wave.wBitsPerSample = static_cast<WORD>(av_get_bytes_per_sample(format.sampleFormat) * 8);
    wave.cbSize = 0;
    return wave;
}

HRESULT MakeAudioMediaType(const PcmFormat& format, AM_MEDIA_TYPE* type) {
    const WAVEFORMATEX wave = WaveFormatOf(format);
    std::memset(type, 0, sizeof *type);
    type->majortype = MEDIATYPE_Audio;
    type->subtype = wave.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = wave.nBlockAlign;
    type->formattype = FORMAT_WaveFormatEx;
    type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof wave));
    if (type->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(type->pbFormat, &wave, sizeof wave);
    // Set only once the block exists, so a failed allocation leaves a null block with size 0.
    type->cbFormat = sizeof wave;
    return S_OK;
}

bool PcmFormatOfMediaType(const AM_MEDIA_TYPE& type, PcmFormat* format) {
    if (type.majortype != MEDIATYPE_Audio || type.formattype != FORMAT_WaveFormatEx) return false;
    if (type.pbFormat == nullptr || type.cbFormat < WAVEFORMAT_MIN_SIZE) return false;
    WAVEFORMATEX wave{};
    // Copies just the minimum, so a block shorter than a full WAVEFORMATEX is accepted and the
    // remaining fields stay zero.
    std::memcpy(&wave, type.pbFormat, WAVEFORMAT_MIN_SIZE);
    return PcmFormatOfWaveFormat(wave, format);
}

bool PcmFormatOfWaveFormat(const WAVEFORMATEX& wave, PcmFormat* format) {
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    // Any other tag, WAVE_FORMAT_EXTENSIBLE included, leaves the sample format at NONE and is
    // refused below, as is 24-bit PCM.
    if (wave.wFormatTag == WAVE_FORMAT_PCM) {
        sampleFormat = wave.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : wave.wBitsPerSample == 16 ? AV_SAMPLE_FMT_S16
                     : wave.wBitsPerSample == 32 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_NONE;
    } else if (wave.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        sampleFormat = wave.wBitsPerSample == 32 ? AV_SAMPLE_FMT_FLT : wave.wBitsPerSample == 64 ? AV_SAMPLE_FMT_DBL
                     : AV_SAMPLE_FMT_NONE;
    }
    // The block size must match the packed layout, 4 for 16-bit stereo, because frames are counted
    // by it. A refusal leaves `format` untouched.
    if (sampleFormat == AV_SAMPLE_FMT_NONE || wave.nChannels == 0 || wave.nChannels > kMaxChannels ||
        wave.nSamplesPerSec == 0 || wave.nSamplesPerSec > kMaxSampleRate ||
        wave.nBlockAlign != wave.nChannels * wave.wBitsPerSample / 8) {
        return false;
    }
    format->sampleFormat = sampleFormat;
    format->sampleRate = static_cast<int>(wave.nSamplesPerSec);
    format->channels = wave.nChannels;
    format->channelMask = 0;
    return true;
}

bool RendererTakesMediaType(const AM_MEDIA_TYPE* type) {
    PcmFormat format;
    return type != nullptr && PcmFormatOfMediaType(*type, &format) && format.channels <= 8;
}
