// Reading the wave format of a media type without trusting its format block.
#pragma once

#include "platform/dshow/media_type.h"
#include "platform/dshow/wave_format.h"

// True when `type` carries a FORMAT_WaveFormatEx block of at least WAVEFORMAT_MIN_SIZE
// bytes; *wave then holds those leading fields (cbSize 0). False leaves *wave untouched.
// Only the first WAVEFORMAT_MIN_SIZE bytes of the block are read.
bool ReadWaveFormatBlock(const AM_MEDIA_TYPE& type, WAVEFORMATEX* wave);
