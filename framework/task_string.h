// Strings handed across interfaces in task memory.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/types.h"

// *copy receives a copy of `text` with its terminator in memory from CoTaskMemAlloc, owned
// by the caller (free it with CoTaskMemFree); null and E_OUTOFMEMORY when that fails.
HRESULT DuplicateTaskString(LPCWSTR text, LPWSTR* copy);
