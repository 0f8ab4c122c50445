// The file: URL of a local path, as media controls show it.
#pragma once

#include <string>

// "file://" and the absolute path (a relative one is taken from the current directory), every
// byte but the unreserved ones and '/' percent-encoded, so that names that are not UTF-8
// survive. Any thread.
std::string FileUrlOf(const std::string& pathBytes);
