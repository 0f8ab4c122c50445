// The four values of the connected wave format that the amplifier keeps for its buffers.
#pragma once

#include <cstdint>

#include "platform/dshow/media_type.h"

struct StreamFormat {
    int32_t samplesPerSecond = 0;
    int32_t bytesPerSample = 0;
    int32_t channelCount = 0;
    uint16_t formatTag = 0;
};

// Takes tag, channels, rate and whole bytes per sample from the type's wave-format block.
// A type without a FORMAT_WaveFormatEx block of at least 16 bytes leaves *format untouched.
// Called during connection, while no samples flow.
void CaptureStreamFormat(const AM_MEDIA_TYPE& type, StreamFormat* format);
