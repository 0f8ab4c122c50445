/*
 * Makes the URL purely by joining text: "a.wav" in /media gives "file:/media/a.wav", while ".."
 * and links stay as they are.
 */
#include "platform/media/source/detail/local_file_url.h"

#include <unistd.h>

#include <climits>
#include <vector>

std::string LocalFileUrl(const std::string& nameBytes) {
    if (nameBytes.empty()) return {};
    if (nameBytes[0] == '/') return "file:" + nameBytes;
    std::vector<char> directory(PATH_MAX);
    if (getcwd(directory.data(), directory.size()) == nullptr) return {};
    return "file:" + std::string(directory.data()) + "/" + nameBytes;
}
