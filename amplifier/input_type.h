// The media types the amplifier accepts on its input: PCM with 8, 16 or 32 bits and IEEE
// float with 32 or 64 bits per sample, in a wave-format block of at least 16 bytes, with
// channels x rate from 8 to 2^31 - 1 interleaved samples per second.
#pragma once

#include "platform/dshow/media_type.h"

// S_OK for an accepted type, E_POINTER without one, VFW_E_TYPE_NOT_ACCEPTED otherwise.
// The type stays the caller's. Any thread; reads nothing but the type.
HRESULT VetInputType(const AM_MEDIA_TYPE* type);

// For a type announced on a sample while streaming: VetInputType, and then the same layout as
// `connected` (tag, channels, rate, bits and block alignment), since the samples are processed
// in the layout captured at connection; VFW_E_TYPE_NOT_ACCEPTED for any other. Both types stay
// the caller's. Any thread.
HRESULT VetAnnouncedType(const AM_MEDIA_TYPE* type, const AM_MEDIA_TYPE& connected);
