// file: URLs of local paths, both ways, as the desktop hands files around (media controls,
// drops, the file chooser).
#pragma once

#include <string>
#include <string_view>

// "file://" and the absolute path (a relative one is taken from the current directory), every
// byte but the unreserved ones and '/' percent-encoded, so that names that are not UTF-8
// survive. Any thread.
std::string FileUrlOf(const std::string& pathBytes);

// The path that a file: URL names on this machine, byte for byte: the scheme in any case,
// then an empty authority or "localhost" (or none at all: "file:/path"), then an absolute
// path whose percent escapes are decoded. False, leaving *pathBytes alone, for any other
// URL: another scheme or host, a bad or NUL escape, a query or fragment. Any thread.
bool PathOfFileUrl(std::string_view url, std::string* pathBytes);
