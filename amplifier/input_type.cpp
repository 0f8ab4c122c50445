/*
 * Decides which audio types the filter accepts. VetInputType judges a type by itself, while
 * VetAnnouncedType applies that check first and then requires the layout of the existing
 * connection.
 */
#include "amplifier/input_type.h"

#include <cstdint>

#include "amplifier/wave_format_block.h"
#include "platform/dshow/errors.h"

namespace {

bool IsProcessedLayout(WORD formatTag, WORD bitsPerSample) {
    if (formatTag == WAVE_FORMAT_PCM) return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 32;
    if (formatTag == WAVE_FORMAT_IEEE_FLOAT) return bitsPerSample == 32 || bitsPerSample == 64;
    return false;
}

// The gain stage's level rules hold from 8 interleaved samples per second, and it forms
// channels x rate as a 32-bit signed product.
bool HasWorkableRate(const WAVEFORMATEX& wave) {
    // Widening before the multiplication prevents wraparound. Two channels at 44100 give 88200 and
    // pass; one channel at 7 is too slow, and 8 channels at 300000000 exceed INT32_MAX.
    const uint64_t interleavedRate = uint64_t{wave.nChannels} * uint64_t{wave.nSamplesPerSec};
    return interleavedRate >= 8 && interleavedRate <= uint64_t{INT32_MAX};
}

}  // namespace

HRESULT VetInputType(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    if (type->majortype != MEDIATYPE_Audio) return VFW_E_TYPE_NOT_ACCEPTED;
    WAVEFORMATEX wave;
    if (!ReadWaveFormatBlock(*type, &wave)) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!IsProcessedLayout(wave.wFormatTag, wave.wBitsPerSample)) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!HasWorkableRate(wave)) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VetAnnouncedType(const AM_MEDIA_TYPE* type, const AM_MEDIA_TYPE& connected) {
    // This also rejects a null type before it is dereferenced below.
    RETURN_IF_FAILED(VetInputType(type));
    WAVEFORMATEX announced;
    WAVEFORMATEX current;
    if (!ReadWaveFormatBlock(*type, &announced) || !ReadWaveFormatBlock(connected, &current)) return VFW_E_TYPE_NOT_ACCEPTED;
    // A change from 44100 to 48000 passes the general check but fails here, because samples would
    // still be processed at the rate captured on connection.
    const bool sameLayout = announced.wFormatTag == current.wFormatTag && announced.nChannels == current.nChannels &&
                            announced.nSamplesPerSec == current.nSamplesPerSec &&
                            announced.wBitsPerSample == current.wBitsPerSample &&
                            announced.nBlockAlign == current.nBlockAlign;
    return sameLayout ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}
