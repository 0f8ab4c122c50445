/*
 * Converts file names and tag text between UTF-16 and bytes, one code point at a time. DecodeUtf8
 * is the strict gate for both byte-to-wide functions, which differ in what they do with a byte it
 * refuses: WideFileName keeps it recoverable, WideFromUtf8 replaces it. FileNameBytes undoes the
 * first, and LocalFileUrl works on the resulting bytes.
 */
#include "platform/media/file_name_text.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace {

void AppendUtf8(char32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendUtf16(char32_t code, std::u16string* out) {
    if (code < 0x10000) {
        out->push_back(static_cast<char16_t>(code));
    } else {
        // U+1F600 leaves 0xF600 here; its upper ten bits give 0xD83D and its lower ten 0xDE00.
        code -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

// Length of the valid UTF-8 sequence at `text[at]` and its code point, or 0 when the bytes
// there are not one (overlong forms and surrogates included).
size_t DecodeUtf8(const std::string& text, size_t at, char32_t* code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before any byte past it is read.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte form must
    // reach.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return length;
}

}  // namespace

std::string FileNameBytes(LPCWSTR name) {
    std::string bytes;
    if (name == nullptr) return bytes;
    for (size_t i = 0; name[i] != 0; ++i) {
        const char16_t unit = name[i];
        // Looking one unit ahead stays inside the string, because the unit after a nonzero one is
        // at worst the terminator.
        if (unit >= 0xD800 && unit <= 0xDBFF && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (name[i + 1] - 0xDC00), &bytes);
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // U+DCE9 gives back byte 0xE9. This test must precede the wider surrogate test, which
            // would turn such bytes into U+FFFD.
            bytes.push_back(static_cast<char>(unit - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(0xFFFD, &bytes);
        } else {
            AppendUtf8(unit, &bytes);
        }
    }
    return bytes;
}

std::u16string WideFileName(const std::string& nameBytes) {
    std::u16string wide;
    for (size_t at = 0; at < nameBytes.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(nameBytes, at, &code);
        if (length == 0) {
            // Only bytes from 0x80 up get here, since ASCII always decodes, so the result lies in
            // U+DC80 to U+DCFF.
            wide.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(nameBytes[at])));
            ++at;
        } else {
            AppendUtf16(code, &wide);
            at += length;
        }
    }
    return wide;
}

std::u16string WideFromUtf8(const std::string& text) {
    std::u16string wide;
    for (size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const size_t length = DecodeUtf8(text, at, &code);
        AppendUtf16(length == 0 ? 0xFFFD : code, &wide);
        // Skips a single bad byte and tries again at the next, so valid text right after it
        // survives. A three-byte sequence missing its last byte yields two U+FFFD.
        at += length == 0 ? 1 : length;
    }
    return wide;
}

std::string LocalFileUrl(const std::string& nameBytes) {
    if (nameBytes.empty()) return {};
    // An absolute name needs no lookup: "/music/a.wav" becomes "file:/music/a.wav".
    if (nameBytes[0] == '/') return "file:" + nameBytes;
    std::vector<char> directory(PATH_MAX);
    if (getcwd(directory.data(), directory.size()) == nullptr) return {};
    return "file:" + std::string(directory.data()) + "/" + nameBytes;
}
