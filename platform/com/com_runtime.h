// Object creation by class id over a process-wide table of creators. Platform objects are
// put into the table by an explicit registration call at start-up.
#pragma once

#include "platform/com/unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr HRESULT CO_E_NOTINITIALIZED = MakeResult(0x800401F0u);

// Creates an object of the class. With an outer object the creator must be asked for
// IID_IUnknown and returns the new object's inner unknown. On success *object holds one
// reference owned by the caller; on failure it is null.
using ClassCreator = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

// Counted: each successful call needs one CoUninitialize. Any thread.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// CO_E_NOTINITIALIZED before CoInitialize, REGDB_E_CLASSNOTREG for an unknown class,
// CLASS_E_NOAGGREGATION for an outer object with an id other than IID_IUnknown, otherwise
// what the class's creator returns. Any thread.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Adds or replaces the creator of a class. Any thread.
void CoRegisterClassCreator(REFCLSID classId, ClassCreator creator);
