// Paths, arguments and tag texts between the bytes of the file system and the window system's UTF-16.
// File names on Linux are bytes that need not be UTF-8; every such name must survive the trip
// to UTF-16 and back so that the file it names can still be opened. A byte that is not part
// of a well-formed UTF-8 sequence becomes the lone code unit U+DC00 + byte (U+DC80..U+DCFF),
// which well-formed UTF-8 can never produce, and turns back into that byte.
#pragma once

#include <string>
#include <string_view>

// A double quote carried where a real one would change how the command line splits (inside
// a quoted argument). Like the byte escapes it is a lone low surrogate that no byte sequence
// converts to, so a name holding these bytes still round-trips; it converts back to '"'.
inline constexpr char16_t kCarriedQuote = 0xDC22;

// Any byte sequence; well-formed UTF-8 decodes to the same characters it encodes.
std::u16string WideFromPathBytes(std::string_view bytes);

// The exact inverse for every text that WideFromPathBytes produced; kCarriedQuote becomes '"'.
// Any other lone surrogate outside U+DC80..U+DCFF (which no byte sequence maps to) becomes
// U+FFFD.
std::string PathBytesFromWide(std::u16string_view text);

// Text that should be UTF-8 but comes from a file (a tag value): every byte that is not part
// of a well-formed sequence becomes U+FFFD.
std::u16string WideFromUtf8(std::string_view text);
