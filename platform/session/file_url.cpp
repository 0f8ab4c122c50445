/*
 * Builds a file URL byte by byte from a path made absolute without resolving links or ".." parts.
 */
#include "platform/session/file_url.h"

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

}  // namespace

std::string FileUrlOf(const std::string& pathBytes) {
    std::string url = "file://";
    for (const char character : Absolute(pathBytes)) {
        // Through unsigned char, byte 0xE9 prints as %E9; a negative char would be widened and
        // print more digits.
        const auto byte = static_cast<unsigned char>(character);
        if (Unreserved(byte)) {
            url += character;
            continue;
        }
        // Room for '%', two hex digits and the terminating null.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
        url += escaped;
    }
    return url;
}
