/*
 * Formats a GUID as braced uppercase hexadecimal text, which PrintTo streams for test output.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <ostream>

std::string FormatGuid(const GUID& id) {
    // Each GUID formats to 38 characters plus the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                  id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

void PrintTo(const GUID& id, std::ostream* out) { *out << FormatGuid(id); }
