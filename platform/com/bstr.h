// Length-prefixed UTF-16 strings: a 32-bit byte count precedes the characters, a 0 follows
// them. The BSTR points at the first character, so it also reads as a terminated string.
#pragma once

#include "platform/com/types.h"

using BSTR = WCHAR*;

// A new BSTR holding a copy of the terminated text (null text gives an empty string), or null
// when memory is exhausted. The caller owns it and frees it with SysFreeString.
BSTR SysAllocString(LPCWSTR text);

// The same for exactly `length` characters of `text` (which may be null: the characters are
// then left zero).
BSTR SysAllocStringLen(const WCHAR* text, UINT length);

// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);

// Characters in the string, from its prefix; 0 for null.
UINT SysStringLen(BSTR text);
