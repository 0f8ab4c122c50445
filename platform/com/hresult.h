// Result codes. A negative HRESULT is a failure; S_FALSE is a success that says "no".
#pragma once

#include "platform/com/types.h"

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Builds a failure code from its unsigned 32-bit spelling without a narrowing warning.
constexpr HRESULT MakeResult(uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002u);
constexpr HRESULT E_POINTER = MakeResult(0x80004003u);
constexpr HRESULT E_ABORT = MakeResult(0x80004004u);
constexpr HRESULT E_FAIL = MakeResult(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeResult(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeResult(0x80040154u);
constexpr HRESULT STG_E_READFAULT = MakeResult(0x8003001Eu);
constexpr HRESULT STG_E_WRITEFAULT = MakeResult(0x8003001Du);

// Returns from the enclosing function when a call fails.
#define RETURN_IF_FAILED(expr)                 \
    do {                                       \
        const HRESULT hrCheck_ = (expr);       \
        if (FAILED(hrCheck_)) return hrCheck_; \
    } while (false)
