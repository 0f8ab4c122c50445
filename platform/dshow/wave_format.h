// The audio format block of FORMAT_WaveFormatEx: 18 bytes, packed, little-endian.
#pragma once

#include "platform/com/types.h"

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

// The fields up to and including wBitsPerSample: the least a format block must hold.
constexpr ULONG WAVEFORMAT_MIN_SIZE = 16;

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 3;
