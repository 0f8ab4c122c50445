#include "amplifier/stream_format.h"

#include "amplifier/wave_format_block.h"

void CaptureStreamFormat(const AM_MEDIA_TYPE& type, StreamFormat* format) {
    WAVEFORMATEX wave;
    if (!ReadWaveFormatBlock(type, &wave)) return;
    format->formatTag = wave.wFormatTag;
    format->channelCount = wave.nChannels;
    // A vetted format's rate lies below 2^31, so it keeps its value.
    format->samplesPerSecond = static_cast<int32_t>(wave.nSamplesPerSec);
    format->bytesPerSample = wave.wBitsPerSample / 8;
}
