/*
 * Converts local paths to file: URLs and back, working on raw bytes without assuming an encoding.
 * FileUrlOf makes the path absolute, then escapes it byte by byte. PathOfFileUrl checks the
 * scheme, strips the authority, refuses what is not a plain absolute path, and only then decodes
 * the escapes.
 */
#include "platform/crt/file_url.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

bool Unreserved(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::vector<char> directory(4096);
    if (getcwd(directory.data(), directory.size()) == nullptr) return "/" + path;
    return std::string(directory.data()) + "/" + path;
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && strncasecmp(text.data(), start.data(), start.size()) == 0;
}

// The absolute path after "file:", without its authority; empty when the authority names
// another machine.
std::string_view LocalPart(std::string_view rest) {
    if (rest.substr(0, 2) != "//") return rest;
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && !(authority.size() == 9 && StartsWithNoCase(authority, "localhost"))) return {};
    return rest.substr(slash);
}

bool Decoded(std::string_view encoded, std::string* bytes) {
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            *bytes += encoded[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i + 2 = 2 below size 3, while
        // "%4" fails. A bad first digit also makes low -1, so the one test below catches either.
        const int high = i + 2 < encoded.size() ? HexValue(encoded[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(encoded[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return false;
        *bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace

std::string FileUrlOf(const std::string& pathBytes) {
    std::string url = "file://";
    for (const char character : Absolute(pathBytes)) {
        // Through unsigned char, a byte such as 0xE9 prints as %E9 instead of being sign-extended
        // where char is signed.
        const auto byte = static_cast<unsigned char>(character);
        if (Unreserved(byte)) {
            url += character;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
        url += escaped;
    }
    return url;
}

bool PathOfFileUrl(std::string_view url, std::string* pathBytes) {
    if (!StartsWithNoCase(url, "file:")) return false;
    const std::string_view path = LocalPart(url.substr(5));
    // Tested before decoding, so an escaped %3F still yields a '?' in the name while a bare one is
    // refused.
    if (path.empty() || path.front() != '/' || path.find_first_of("?#") != std::string_view::npos) return false;
    // Decoded appends as it goes, so a bad escape late in the path leaves partial text here, not
    // in the caller's string.
    std::string bytes;
    if (!Decoded(path, &bytes)) return false;
    *pathBytes = std::move(bytes);
    return true;
}
