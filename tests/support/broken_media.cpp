/*
 * Builds wave and RF64 files byte by byte, with header fields that may contradict the data, and
 * gathers them into a list of cases with their expected outcomes. Append and AppendNumber write
 * the tags and numbers, WavFile puts a header before the samples from SinePcm16, and the other
 * makers cut up or reuse its output by fixed byte offsets. A change to WavFile's 44-byte layout
 * therefore breaks them.
 */
#include "tests/support/broken_media.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tests/support/test_media.h"

namespace {

// Copies exactly four bytes without the terminator, so a shorter tag needs padding, as the space
// in "fmt " does.
void Append(std::vector<uint8_t>* bytes, const char* four) { bytes->insert(bytes->end(), four, four + 4); }

// Little-endian, lowest byte first: 48000 (0xBB80) in 4 bytes is 80 BB 00 00. Bits above `size`
// bytes are dropped, which the oversized header fields rely on.
void AppendNumber(std::vector<uint8_t>* bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t size) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

// A linear congruential generator that wraps at 32 bits. The top byte is taken because the low
// bits repeat after short periods; a fixed seed gives the same bytes on every run.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    return bytes;
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A wave file with its format chunk stating `formatSize` bytes while it holds 16.
std::vector<uint8_t> WavWithFormatSize(uint32_t formatSize) {
    std::vector<uint8_t> wav;
    Append(&wav, "RIFF");
    AppendNumber(&wav, 100, 4);
    Append(&wav, "WAVE");
    Append(&wav, "fmt ");
    AppendNumber(&wav, formatSize, 4);
    // The five fields written above take 20 bytes, so the copy goes on from offset 20, just after
    // the format chunk's size. The source is 44 + 400 = 444 bytes, so the limit of 1000 cuts
    // nothing.
    const std::vector<uint8_t> rest = Prefix(WavFile(WavFields{}, SinePcm16(100, 2, 48000)), 1000);
    wav.insert(wav.end(), rest.begin() + 20, rest.end());
    return wav;
}

BrokenInput Plays(std::string name, std::vector<uint8_t> bytes) { return {std::move(name), std::move(bytes), true, ""}; }

BrokenInput Refused(std::string name, std::vector<uint8_t> bytes, std::string reason) {
    return {std::move(name), std::move(bytes), false, std::move(reason)};
}

constexpr const char* kDamaged = "the file is damaged or not a media file";
constexpr const char* kNoSound = "no sound could be decoded";
constexpr const char* kNoStream = "the file has no audio or video stream that can be played";

// Leaves the block alignment at -1, so WavFile derives it from these values, even odd ones: 2
// channels of 7 bits give 14 / 8 = 1 byte.
WavFields Fields(uint16_t channels, uint32_t rate, uint16_t bits) {
    WavFields fields;
    fields.channels = channels;
    fields.sampleRate = rate;
    fields.bitsPerSample = bits;
    return fields;
}

}  // namespace

std::vector<uint8_t> WavFile(const WavFields& fields, const std::vector<uint8_t>& data) {
    // Only a negative value means "derive it", so a case can state 0. The default 2 channels of 16
    // bits give 4 bytes; 65535 channels give 131070, of which the 2-byte field keeps 65534.
    const int64_t blockAlign = fields.blockAlign >= 0 ? fields.blockAlign : fields.channels * fields.bitsPerSample / 8;
    const int64_t dataSize = fields.dataSize >= 0 ? fields.dataSize : static_cast<int64_t>(data.size());
    std::vector<uint8_t> wav;
    Append(&wav, "RIFF");
    // The 44 header bytes less the 8 of the tag and this size. It wraps at 32 bits: a stated data
    // size of 0xFFFFFFF0 leaves 20 here.
    AppendNumber(&wav, 36 + static_cast<uint64_t>(dataSize), 4);
    Append(&wav, "WAVE");
    Append(&wav, "fmt ");
    AppendNumber(&wav, 16, 4);
    AppendNumber(&wav, fields.formatTag, 2);
    AppendNumber(&wav, fields.channels, 2);
    AppendNumber(&wav, fields.sampleRate, 4);
    AppendNumber(&wav, static_cast<uint64_t>(fields.sampleRate) * static_cast<uint64_t>(blockAlign), 4);
    AppendNumber(&wav, static_cast<uint64_t>(blockAlign), 2);
    AppendNumber(&wav, fields.bitsPerSample, 2);
    Append(&wav, "data");
    AppendNumber(&wav, static_cast<uint64_t>(dataSize), 4);
    wav.insert(wav.end(), data.begin(), data.end());
    return wav;
}

std::vector<uint8_t> Rf64File(uint64_t sampleCount, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> rf64;
    Append(&rf64, "RF64");
    // In RF64 a 32-bit size of 0xFFFFFFFF says that the real one is in the ds64 chunk.
    AppendNumber(&rf64, 0xFFFFFFFFu, 4);
    Append(&rf64, "WAVE");
    Append(&rf64, "ds64");
    AppendNumber(&rf64, 28, 4);
    // What follows the first 8 bytes: "WAVE" (4), the ds64 chunk (8 + 28), the format chunk (24),
    // the data chunk's header (8) and the data, so 72 plus the data.
    AppendNumber(&rf64, 36 + 36 + data.size(), 8);  // the RIFF size
    AppendNumber(&rf64, sampleCount * 4, 8);       // the data size
    AppendNumber(&rf64, sampleCount, 8);
    AppendNumber(&rf64, 0, 4);  // no table
    const std::vector<uint8_t> wav = WavFile(WavFields{}, {});
    // Stops before offset 40, where the plain file has its 32-bit data size, so that the RF64
    // marker can take that place.
    rf64.insert(rf64.end(), wav.begin() + 12, wav.begin() + 40);  // "fmt " chunk and "data"
    AppendNumber(&rf64, 0xFFFFFFFFu, 4);
    rf64.insert(rf64.end(), data.begin(), data.end());
    return rf64;
}

std::vector<uint8_t> SinePcm16(int frames, int channels, int sampleRate) {
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(frames) * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / sampleRate)));
        for (int c = 0; c < channels; ++c) AppendNumber(&data, static_cast<uint16_t>(value), 2);
    }
    return data;
}

std::vector<BrokenInput> BrokenInputs() {
    const std::vector<uint8_t> sound = SinePcm16(24000, 2, 48000);
    const std::vector<uint8_t> good = WavFile(WavFields{}, sound);
    // `good` has 44 header bytes and 96000 of sound. A cut at 10 falls inside "WAVE", one at 30
    // inside the format chunk, and one at 48 leaves a single 4-byte frame. Half plus 1 is 48023
    // bytes, which ends in the middle of a sample.
    std::vector<BrokenInput> inputs = {
        Refused("zero_length", {}, kDamaged),
        Refused("random_bytes", RandomBytes(20000, 12345), kDamaged),
        Refused("text", Text("This is a plain text file.\nIt has no audio.\n"), kDamaged),
        Refused("cut_in_riff_header", Prefix(good, 10), kDamaged),
        Refused("cut_in_format_chunk", Prefix(good, 30), kDamaged),
        Plays("cut_after_header", Prefix(good, 48)),
        Plays("cut_in_half", Prefix(good, good.size() / 2 + 1)),
        Refused("format_chunk_claims_2_gb", WavWithFormatSize(0x7FFFFFF0u), kDamaged),
        Refused("format_chunk_claims_4_gb", WavWithFormatSize(0xFFFFFFF0u), kDamaged),
        Plays("data_past_the_end", [&] {
            WavFields fields;
            // The field is 64 bits wide, so this stays positive and is not taken for "use the real
            // size".
            fields.dataSize = 0xFFFFFFF0;
            return WavFile(fields, sound);
        }()),
        Plays("zero_block_alignment", [&] {
            WavFields fields;
            fields.blockAlign = 0;
            return WavFile(fields, sound);
        }()),
        Refused("zero_channels", WavFile(Fields(0, 48000, 16), sound), kNoStream),
        Refused("65535_channels", WavFile(Fields(65535, 48000, 16), sound), kNoStream),
        Refused("rate_0", WavFile(Fields(2, 0, 16), sound), kDamaged),
        Refused("rate_4294967295", WavFile(Fields(2, 4294967295u, 16), sound), kDamaged),
        Refused("0_bits", WavFile(Fields(2, 48000, 0), sound), kNoStream),
        Plays("7_bits", WavFile(Fields(2, 48000, 7), sound)),
        Plays("12_bits", WavFile(Fields(2, 48000, 12), sound)),
        Refused("33_bits", WavFile(Fields(2, 48000, 33), sound), kNoStream),
        Refused("pcm_labelled_ac3", [&] {
            WavFields fields;
            fields.formatTag = 0x2000;
            return WavFile(fields, sound);
        }(), kNoSound),
        // The decoder makes a few frames of the first block before it refuses the rest: what
        // decodes is played.
        Plays("pcm_labelled_ms_adpcm", [&] {
            WavFields fields;
            fields.formatTag = 0x0002;
            fields.bitsPerSample = 4;
            // Has to be stated: derived from 2 channels of 4 bits it would be 1 byte.
            fields.blockAlign = 2048;
            return WavFile(fields, sound);
        }()),
        Refused("below_8_samples_per_second", WavFile(Fields(1, 7, 16), SinePcm16(7, 1, 7)), kNoStream),
        Plays("rf64_with_2_to_the_56_samples", Rf64File(uint64_t{1} << 56, sound)),
        Plays("9_channels", WavFile(Fields(9, 8000, 16), SinePcm16(4000, 9, 8000))),
        Plays("16_channels", WavFile(Fields(16, 8000, 16), SinePcm16(4000, 16, 8000))),
    };
    return inputs;
}
