/*
 * Converts between bytes and UTF-16 one sequence at a time, with DecodeSequence deciding what is
 * well-formed for both byte-to-wide directions. Path conversion keeps each bad byte as an escape
 * unit that PathBytesFromWide turns back, whereas WideFromUtf8 replaces it and so loses it. All
 * functions work only on their arguments and share no mutable state.
 */
#include "platform/crt/path_text.h"

namespace {

constexpr char16_t kByteEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at the start of `bytes` and its code point, or 0
// when the first byte does not start one (overlong forms, surrogates, values above U+10FFFF
// and truncated sequences are all ill-formed).
size_t DecodeSequence(std::string_view bytes, char32_t* codePoint) {
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so neither
    // is accepted as a lead. Each minimum is the smallest code point that needs that length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byteAt(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byteAt(i) & 0x3F);
    }
    // The bytes E0 80 AF decode to 0x2F, below the minimum of 0x800, and ED A0 80 to the surrogate
    // 0xD800; both are refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

void AppendUtf16(char32_t codePoint, std::u16string* text) {
    if (codePoint < 0x10000) {
        text->push_back(static_cast<char16_t>(codePoint));
        return;
    }
    // For U+1F600 the remainder is 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the
    // pair D83D DE00.
    codePoint -= 0x10000;
    text->push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    text->push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

void AppendUtf8(char32_t codePoint, std::string* bytes) {
    const auto put = [&](char32_t value) { bytes->push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string WideFromPathBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        size_t length = DecodeSequence(bytes, &codePoint);
        if (length == 0) {
            // Bytes below 0x80 always decode, so only 0x80 to 0xFF get here. One byte is consumed
            // per failure: E2 82 41 becomes DCE2, DC82 and the letter A.
            text.push_back(static_cast<char16_t>(kByteEscapeBase + static_cast<unsigned char>(bytes[0])));
            length = 1;
        } else {
            AppendUtf16(codePoint, &text);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string PathBytesFromWide(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Pairs must be matched before the escapes: in D83D DC80, which is U+1F480, the second
        // unit alone would turn into byte 0x80.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), &bytes);
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes.push_back(static_cast<char>(unit - kByteEscapeBase));
        } else if (unit == kCarriedQuote) {
            bytes.push_back('"');
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(kReplacement, &bytes);
        } else {
            AppendUtf8(unit, &bytes);
        }
    }
    return bytes;
}

std::u16string WideFromUtf8(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = kReplacement;
        const size_t length = DecodeSequence(text, &codePoint);
        // A truncated E2 82 yields two replacement characters, one for each byte.
        AppendUtf16(length == 0 ? kReplacement : codePoint, &wide);
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return wide;
}
