// Interleaved PCM as the media source delivers it, and its wave-format media type.
#pragma once

#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "platform/dshow/media_type.h"
#include "platform/dshow/wave_format.h"

struct PcmFormat {
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;  // packed: U8, S16, S32, FLT or DBL
    int sampleRate = 0;
    int channels = 0;
    uint64_t channelMask = 0;  // speaker positions in native order, 0 when unknown

    int BytesPerFrame() const;
    bool operator==(const PcmFormat& other) const;
    bool operator!=(const PcmFormat& other) const { return !(*this == other); }
};

// The formats a decoder's output is offered in, best first: its own sample format made packed
// when that is one of the five, then 32-bit float, with the same rate and speakers; for more
// than 8 speakers then 32-bit float mixed down to 7.1 and to stereo. Only formats the
// amplifier takes are offered (8 to 2^31-1 samples per second, at most 32 speakers and
// 768 kHz): the list is empty for a stream that must stay unplayed.
std::vector<PcmFormat> OfferedPcmFormats(AVSampleFormat decoderFormat, int sampleRate, const AVChannelLayout& layout);

// The speaker layout for swresample: the mask when it fits the count, else the default.
AVChannelLayout ChannelLayoutOf(const PcmFormat& format);

WAVEFORMATEX WaveFormatOf(const PcmFormat& format);

// Fills `type` (whose old contents are overwritten) with an audio type carrying the format in
// a task-memory format block owned by `type`. E_OUTOFMEMORY when that block cannot be had.
HRESULT MakeAudioMediaType(const PcmFormat& format, AM_MEDIA_TYPE* type);

// The format of a wave-format audio type, when it is one of the five interleaved layouts
// with a sane rate and channel count; false otherwise.
bool PcmFormatOfMediaType(const AM_MEDIA_TYPE& type, PcmFormat* format);
// The same for a wave format block's fields up to wBitsPerSample.
bool PcmFormatOfWaveFormat(const WAVEFORMATEX& wave, PcmFormat* format);

// What an audio renderer takes, the sound device and the file writer alike: such a layout
// with at most 8 channels, so that a file gets exactly what the device would play.
bool RendererTakesMediaType(const AM_MEDIA_TYPE* type);
