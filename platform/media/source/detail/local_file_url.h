// The only way the media source names a file to FFmpeg.
#pragma once

#include <string>

// "file:" followed by the absolute form of the name (relative names are taken from the
// current directory), so that no name is read as a URL or another protocol and a name like
// "10:30.wav" stays a file name. Empty for an empty name or when the current directory
// cannot be read. Any thread.
std::string LocalFileUrl(const std::string& nameBytes);
