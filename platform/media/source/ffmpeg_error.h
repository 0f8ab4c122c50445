// Where FFmpeg's error values meet result codes and messages.
#pragma once

#include <string>

#include "platform/com/hresult.h"

// The library's text for an error value.
std::string FfmpegErrorText(int error);

constexpr HRESULT STG_E_FILENOTFOUND = MakeResult(0x80030002u);
constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005u);

// STG_E_FILENOTFOUND for a missing file, E_ACCESSDENIED for one that may not be read,
// E_OUTOFMEMORY for ENOMEM, VFW_E_UNKNOWN_FILE_TYPE for data the library cannot read, E_FAIL
// for anything else negative, S_OK otherwise.
HRESULT ResultFromFfmpeg(int error);
