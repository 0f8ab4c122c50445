// Why a file does not play, in the words both programs print: `lumora` says
// "lumora: FILE: <reason>" and `lumora-render` "lumora-render: FILE: <reason> (0x…)".
#pragma once

#include "platform/com/hresult.h"

// The reason for a failed RenderFile result. Any thread.
const char* RenderFailureReason(HRESULT result);

// When the graph manager or the amplifier cannot be made at all.
inline constexpr const char* kEngineSetupFailure = "the media engine could not be set up";
