/*
 * Runs VetInputType over a table of proposed media types and compares the HRESULT with the
 * expected one. Each row is a Proposal that starts as 16-bit stereo PCM at 44100 per second, with
 * a helper changing just the fields that row is about. The parameterized test turns the row into a
 * WAVEFORMATEX, a byte block and an AM_MEDIA_TYPE pointing at that block. A null type has no
 * fields to vary, so it has a test of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "amplifier/input_type.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/wave_format.h"

namespace {

// The defaults describe a type that is accepted, so when one field is changed and the type is
// refused, that field is the cause. A new field needs an accepted default too, or every row
// changes its meaning.
struct Proposal {
    std::string name;
    GUID majortype = MEDIATYPE_Audio;
    GUID formattype = FORMAT_WaveFormatEx;
    WORD tag = WAVE_FORMAT_PCM;
    WORD bits = 16;
    WORD channels = 2;
    DWORD rate = 44100;
    // Bytes of the format block handed over; -1 for none at all.
    int blockSize = sizeof(WAVEFORMATEX);
    HRESULT expected = S_OK;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure;
// otherwise it would dump the struct's bytes.
void PrintTo(const Proposal& p, std::ostream* out) { *out << p.name; }

Proposal Make(std::string name, HRESULT expected) {
    Proposal p;
    p.name = std::move(name);
    p.expected = expected;
    return p;
}

Proposal Layout(std::string name, WORD tag, WORD bits, HRESULT expected) {
    Proposal p = Make(std::move(name), expected);
    p.tag = tag;
    p.bits = bits;
    return p;
}

Proposal Rate(std::string name, WORD channels, DWORD rate, HRESULT expected) {
    Proposal p = Make(std::move(name), expected);
    p.channels = channels;
    p.rate = rate;
    return p;
}

Proposal Block(std::string name, int blockSize, HRESULT expected) {
    Proposal p = Make(std::move(name), expected);
    p.blockSize = blockSize;
    return p;
}

// Takes no expected result, because a wrong major type or format type is refused even though the
// wave format behind it stays acceptable.
Proposal Types(std::string name, GUID majortype, GUID formattype) {
    Proposal p = Make(std::move(name), VFW_E_TYPE_NOT_ACCEPTED);
    p.majortype = majortype;
    p.formattype = formattype;
    return p;
}

constexpr HRESULT kRefused = VFW_E_TYPE_NOT_ACCEPTED;

class InputType : public ::testing::TestWithParam<Proposal> {};

TEST_P(InputType, GivesItsVerdict) {
    const Proposal& p = GetParam();
    // The block align and the average byte rate stay zero in every row, accepted ones included, so
    // the verdict may not depend on them.
    WAVEFORMATEX wave{};
    wave.wFormatTag = p.tag;
    wave.nChannels = p.channels;
    wave.nSamplesPerSec = p.rate;
    wave.wBitsPerSample = p.bits;
    // A block of exactly the stated size (one byte behind an empty one, so that its pointer
    // is real), so that reading past it is caught.
    std::vector<BYTE> block(static_cast<size_t>(std::max(p.blockSize, 1)));
    // Copies whichever is smaller: 15 bytes for the short block, and the whole structure for the
    // block of 40, whose remaining bytes stay zero.
    std::memcpy(block.data(), &wave, std::min(block.size(), sizeof wave));

    AM_MEDIA_TYPE type{};
    type.majortype = p.majortype;
    type.subtype = GUID_NULL;  // never examined
    type.formattype = p.formattype;
    // Sizes -1 and 0 both give a length of 0; only the pointer below tells a missing block from an
    // empty one.
    type.cbFormat = p.blockSize > 0 ? static_cast<ULONG>(p.blockSize) : 0;
    type.pbFormat = p.blockSize >= 0 ? block.data() : nullptr;
    EXPECT_EQ(VetInputType(&type), p.expected);
}

// The Rate rows fix both ends of the range for channels times rate: 1 x 7 is refused while 1 x 8
// and 2 x 4 pass, and 0x7FFFFFFF passes while 65535 x 32769 = 2147516415 does not.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, InputType,
    ::testing::Values(
        Layout("Pcm8", WAVE_FORMAT_PCM, 8, S_OK), Layout("Pcm16", WAVE_FORMAT_PCM, 16, S_OK),
        Layout("Pcm32", WAVE_FORMAT_PCM, 32, S_OK), Layout("Pcm64", WAVE_FORMAT_PCM, 64, kRefused),
        Layout("Pcm24", WAVE_FORMAT_PCM, 24, kRefused), Layout("Pcm0", WAVE_FORMAT_PCM, 0, kRefused),
        Layout("Float32", WAVE_FORMAT_IEEE_FLOAT, 32, S_OK), Layout("Float64", WAVE_FORMAT_IEEE_FLOAT, 64, S_OK),
        Layout("Float8", WAVE_FORMAT_IEEE_FLOAT, 8, kRefused), Layout("Float16", WAVE_FORMAT_IEEE_FLOAT, 16, kRefused),
        Layout("Float24", WAVE_FORMAT_IEEE_FLOAT, 24, kRefused), Layout("OtherTag", 2, 16, kRefused),
        Layout("ExtensibleTag", 0xFFFE, 16, kRefused),
        Types("VideoMajorType", MEDIATYPE_Video, FORMAT_WaveFormatEx),
        Types("VideoFormatBlock", MEDIATYPE_Audio, FORMAT_VideoInfo),
        Types("NoFormatType", MEDIATYPE_Audio, GUID_NULL),
        Block("NoFormatBlock", -1, kRefused), Block("EmptyFormatBlock", 0, kRefused),
        Block("BlockOneByteShort", 15, kRefused), Block("BlockWithoutExtraSizeField", 16, S_OK),
        Block("BlockWithExtraBytes", 40, S_OK),
        Rate("ZeroChannels", 0, 44100, kRefused), Rate("ZeroRate", 2, 0, kRefused),
        Rate("SevenPerSecond", 1, 7, kRefused), Rate("EightPerSecond", 1, 8, S_OK),
        Rate("EightAcrossChannels", 2, 4, S_OK), Rate("LargestRate", 1, 0x7FFFFFFF, S_OK),
        Rate("RateBeyondSigned", 1, 0x80000000u, kRefused),
        Rate("ProductBeyondSigned", 65535, 32769, kRefused),
        // 2 x (2^31 + 4) is 8 modulo 2^32: only a wide product sees it is too large.
        Rate("ProductWrappingTo8", 2, 0x80000004u, kRefused)),
    [](const ::testing::TestParamInfo<Proposal>& info) { return info.param.name; });

TEST(InputTypeWithoutType, IsAPointerError) { EXPECT_EQ(VetInputType(nullptr), E_POINTER); }

}  // namespace
