/*
 * Checks that a subtitle format survives being packed into a media type's format block and read
 * back, and that a damaged block or another major type is refused. MakeSubtitleMediaType writes
 * the block and SubtitleFormatOf parses it; the damage tests alter a copy of a good block.
 */
#include "platform/media/formats/subtitle_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/media_type_record.h"

namespace {

SubtitleFormat Sample() {
    SubtitleFormat format;
    format.codec = "ass";
    format.width = 1920;
    format.height = 1080;
    format.header = {'[', 'S', ']'};
    // A font without data and one without a name make zero lengths part of the round trip.
    format.fonts = {{"a.ttf", {1, 2, 3}}, {"b.otf", {}}, {"", {9}}};
    return format;
}

TEST(SubtitleFormat, WhatATypeCarriesComesBackWhole) {
    for (const SubtitleFormat& format : {Sample(), SubtitleFormat{}}) {
        MediaTypeRecord type;
        ReleaseTypeBody(&type);
        ASSERT_EQ(MakeSubtitleMediaType(format, &type), S_OK);
        EXPECT_TRUE(IsSubtitleMediaType(type));
        SubtitleFormat read;
        ASSERT_TRUE(SubtitleFormatOf(type, &read)) << format.codec;
        EXPECT_TRUE(read == format) << format.codec;
    }
}

// A format comes with a sample, from a file: a block that does not hold what it claims is
// refused, never read past its end.
TEST(SubtitleFormat, ABlockThatClaimsMoreThanItHoldsIsRefused) {
    MediaTypeRecord type;
    ReleaseTypeBody(&type);
    ASSERT_EQ(MakeSubtitleMediaType(Sample(), &type), S_OK);
    const std::vector<uint8_t> whole(type.pbFormat, type.pbFormat + type.cbFormat);
    // Overwrites four bytes at an offset of the block; the cases use 0 for the codec name's
    // length, 4 for the width, 12 for the header's length and 16 for the font count.
    const auto withField = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> changed = whole;
        std::memcpy(changed.data() + at, &value, sizeof value);
        return changed;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    const Case cases[] = {
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
        {"one byte more", [&] { std::vector<uint8_t> longer = whole; longer.push_back(0); return longer; }()},
        {"a codec name beyond the block", withField(0, 0xFFFFFFF0u)},
        {"a negative width", withField(4, 0xFFFFFFFFu)},
        {"a header beyond the block", withField(12, 0x7FFFFFFFu)},
        {"four billion fonts", withField(16, 0xFFFFFFFFu)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // A shallow copy that borrows the case's bytes, so it must not be released as a type that
        // owns its block.
        AM_MEDIA_TYPE damaged = type;
        damaged.pbFormat = const_cast<BYTE*>(c.block.data());
        damaged.cbFormat = static_cast<ULONG>(c.block.size());
        SubtitleFormat read;
        // A marker: a refused block must leave the caller's format as it was, not half filled.
        read.codec = "untouched";
        EXPECT_FALSE(SubtitleFormatOf(damaged, &read)) << c.name;
        EXPECT_EQ(read.codec, "untouched") << c.name;
    }
    // The block itself is still valid here, so the refusal comes from the major type.
    AM_MEDIA_TYPE other = type;
    other.majortype = MEDIATYPE_Video;
    SubtitleFormat read;
    EXPECT_FALSE(IsSubtitleMediaType(other));
    EXPECT_FALSE(SubtitleFormatOf(other, &read));
}

}  // namespace
