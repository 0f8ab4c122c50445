/*
 * Cuts the list into lines from the front and collects the paths that PathOfFileUrl accepts.
 */
#include "platform/win32/shell/detail/uri_list.h"

#include "platform/crt/file_url.h"

std::vector<std::string> LocalFilesOfUriList(std::string_view list) {
    std::vector<std::string> files;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // A last line without a line feed gives npos: substr took the whole rest, and this empties
        // the list.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string path;
        if (!line.empty() && line.front() != '#' && PathOfFileUrl(line, &path)) files.push_back(std::move(path));
    }
    return files;
}
