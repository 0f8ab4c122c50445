// How handle values name windows. The player's own windows get values from 2^32 up, counted
// and never reused; a foreign top-level window (or the root) of the X display is named by
// its X window id, which always lies below 2^32.
#pragma once

#include <cstdint>

#include "platform/win32/base/types.h"

static_assert(sizeof(uintptr_t) == 8, "own window handles live above the 32-bit X id range");

constexpr uintptr_t kFirstOwnHandle = uintptr_t{1} << 32;

inline bool IsForeignHandle(HWND window) {
    const auto value = reinterpret_cast<uintptr_t>(window);
    return value != 0 && value < kFirstOwnHandle;
}
inline uint32_t NativeIdOfForeign(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }
inline HWND HandleOfNativeId(uint32_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
