/*
 * Checks a media type's format block before copying its leading fields; memcpy puts no alignment
 * demand on pbFormat.
 */
#include "amplifier/wave_format_block.h"

#include <cstring>

bool ReadWaveFormatBlock(const AM_MEDIA_TYPE& type, WAVEFORMATEX* wave) {
    if (type.formattype != FORMAT_WaveFormatEx) return false;
    if (type.pbFormat == nullptr || type.cbFormat < WAVEFORMAT_MIN_SIZE) return false;
    WAVEFORMATEX leading{};
    std::memcpy(&leading, type.pbFormat, WAVEFORMAT_MIN_SIZE);
    *wave = leading;
    return true;
}
