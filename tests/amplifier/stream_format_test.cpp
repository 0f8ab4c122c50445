/*
 * Checks how CaptureStreamFormat copies the tag, channels, rate and sample size of a media type
 * into a StreamFormat. WaveBlock makes the raw bytes, AudioType wraps them in a type and
 * ExpectFormat compares all four fields. The last test captures a good format first, then shows
 * that unusable types leave it alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "amplifier/stream_format.h"
#include "platform/dshow/wave_format.h"

namespace {

// A size below that of the structure cuts off its end, and a larger one leaves zero bytes behind
// it.
std::vector<BYTE> WaveBlock(WORD tag, WORD channels, DWORD rate, WORD bits, size_t size = sizeof(WAVEFORMATEX)) {
    WAVEFORMATEX wave{};
    wave.wFormatTag = tag;
    wave.nChannels = channels;
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = bits;
    std::vector<BYTE> block(size);
    std::memcpy(block.data(), &wave, std::min(size, sizeof wave));
    return block;
}

// The type only points into the block, so the block has to outlive it and must not be resized
// while the type is in use.
AM_MEDIA_TYPE AudioType(std::vector<BYTE>& block) {
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Audio;
    type.formattype = FORMAT_WaveFormatEx;
    type.cbFormat = static_cast<ULONG>(block.size());
    type.pbFormat = block.data();
    return type;
}

void ExpectFormat(const StreamFormat& actual, uint16_t tag, int32_t channels, int32_t rate, int32_t bytes) {
    EXPECT_EQ(actual.formatTag, tag);
    EXPECT_EQ(actual.channelCount, channels);
    EXPECT_EQ(actual.samplesPerSecond, rate);
    EXPECT_EQ(actual.bytesPerSample, bytes);
}

TEST(StreamFormat, StartsAtZero) { ExpectFormat(StreamFormat{}, 0, 0, 0, 0); }

// The sample size is the bit count divided by 8 and rounded down: 12 bits give 1 byte and 24 give
// 3. Capturing passes no judgement on the layout, as 24-bit PCM is taken here though VetInputType
// refuses it.
TEST(StreamFormat, CapturesTagChannelsRateAndWholeBytesPerSample) {
    const struct {
        WORD tag;
        WORD bits;
        int32_t bytes;
    } cases[] = {{WAVE_FORMAT_PCM, 8, 1}, {WAVE_FORMAT_PCM, 16, 2}, {WAVE_FORMAT_PCM, 32, 4},
                 {WAVE_FORMAT_IEEE_FLOAT, 64, 8}, {WAVE_FORMAT_PCM, 12, 1}, {WAVE_FORMAT_PCM, 24, 3}};
    for (const auto& c : cases) {
        std::vector<BYTE> block = WaveBlock(c.tag, 6, 48000, c.bits);
        StreamFormat format;
        CaptureStreamFormat(AudioType(block), &format);
        ExpectFormat(format, c.tag, 6, 48000, c.bytes);
    }
}

// Sixteen bytes end just before the extra-size field, so the capture has to manage without reading
// it.
TEST(StreamFormat, ReadsABlockOfSixteenBytes) {
    std::vector<BYTE> block = WaveBlock(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 32, WAVEFORMAT_MIN_SIZE);
    StreamFormat format;
    CaptureStreamFormat(AudioType(block), &format);
    ExpectFormat(format, WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 4);
}

// Each of the four types is unusable for its own reason: no block, a block one byte short, a
// format type other than wave, and a null pointer with a non-zero length.
TEST(StreamFormat, TypeWithoutAWaveFormatBlockLeavesTheFormatAsItWas) {
    std::vector<BYTE> earlierBlock = WaveBlock(WAVE_FORMAT_PCM, 2, 44100, 16);
    // Differs from the earlier block in tag, channels, rate and bits, so even a partial overwrite
    // would show.
    std::vector<BYTE> otherBlock = WaveBlock(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 64);
    std::vector<BYTE> shortBlock = WaveBlock(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 64, WAVEFORMAT_MIN_SIZE - 1);
    AM_MEDIA_TYPE missing = AudioType(otherBlock);
    missing.pbFormat = nullptr;
    missing.cbFormat = 0;
    AM_MEDIA_TYPE tooShort = AudioType(shortBlock);
    AM_MEDIA_TYPE notWave = AudioType(otherBlock);
    notWave.formattype = FORMAT_VideoInfo;
    AM_MEDIA_TYPE nullWithLength = AudioType(otherBlock);
    nullWithLength.pbFormat = nullptr;

    StreamFormat format;
    CaptureStreamFormat(AudioType(earlierBlock), &format);
    for (const AM_MEDIA_TYPE* type : {&missing, &tooShort, &notWave, &nullWithLength}) {
        CaptureStreamFormat(*type, &format);
        ExpectFormat(format, WAVE_FORMAT_PCM, 2, 44100, 2);
    }
}

}  // namespace
