// The media types the amplifier accepts on its input: PCM with 8, 16 or 32 bits and IEEE
// float with 32 or 64 bits per sample, in a wave-format block of at least 16 bytes, with
// channels x rate from 8 to 2^31 - 1 interleaved samples per second.
#pragma once

#include "platform/dshow/media_type.h"

// S_OK for an accepted type, E_POINTER without one, VFW_E_TYPE_NOT_ACCEPTED otherwise.
// The type stays the caller's. Any thread; reads nothing but the type.
HRESULT VetInputType(const AM_MEDIA_TYPE* type);
