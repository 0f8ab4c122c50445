// What lumora-render says when a file cannot be played or read.
#pragma once

#include "platform/com/hresult.h"

// The reason for a failure to open or render a media file, in words.
const char* RenderFailure(HRESULT result);
