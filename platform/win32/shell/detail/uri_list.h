// The local files of a text/uri-list, the form in which a drag carries files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The name bytes of every file: URL in the list that names a file on this machine, in order.
// Lines end with CR LF (or a bare LF); empty lines and those starting with '#' are comments;
// any other URL is left out. Any thread.
std::vector<std::string> LocalFilesOfUriList(std::string_view list);
