// File names cross from the system's UTF-16 strings to the byte names of the Linux file
// system here.
#pragma once

#include <string>

#include "platform/com/types.h"

// The bytes of the file name. Valid UTF-16 becomes UTF-8; a lone low surrogate U+DC80 to
// U+DCFF stands for the single byte 0x80 to 0xFF that was not valid UTF-8 when the name was
// read from the command line, so such names round-trip; any other lone surrogate becomes
// U+FFFD. Null gives an empty name. Any thread.
std::string FileNameBytes(LPCWSTR name);

// The inverse of FileNameBytes: a byte name of the file system as UTF-16, every byte that is
// not part of valid UTF-8 kept as U+DC80 to U+DCFF.
std::u16string WideFileName(const std::string& nameBytes);

// UTF-8 text (a tag value) as UTF-16; bytes that are not valid UTF-8 become U+FFFD.
std::u16string WideFromUtf8(const std::string& text);

// "file:" followed by the absolute form of the name (relative names are taken from the
// current directory), so that no name is read as a URL or another protocol and a name like
// "10:30.wav" stays a file name. Empty for an empty name or when the current directory
// cannot be read.
std::string LocalFileUrl(const std::string& nameBytes);
