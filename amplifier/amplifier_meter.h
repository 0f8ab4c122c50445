// The amplifier's meter interface: what it is doing, for a display beside the sound. The gain
// the stage reached with the last buffer the filter amplified, and, while asked for, copies of
// the samples on their way in and out, which a reader on another thread measures at its own
// pace; the streaming thread never waits for it.
#pragma once

#include "amplifier/amplifier_ids.h"
#include "platform/com/unknown.h"
#include "platform/dshow/wave_format.h"

class IAmplifierMeter : public IUnknown {
public:
    // The gain as a factor: what the stage multiplies the next sample by (4.0 from a fresh
    // state). S_FALSE, writing nothing, until the filter has amplified a buffer. Any thread.
    virtual HRESULT GetGain(double* gain) = 0;
    // The connected stream's format (no extra bytes: cbSize 0); VFW_E_NOT_CONNECTED, writing
    // nothing, before the input is connected. Graph thread.
    virtual HRESULT GetStreamFormat(WAVEFORMATEX* format) = 0;
    // From now on (TRUE) copies of whole buffers are kept until they are read, as many as
    // fit in the meter's room (a few seconds of sound; a buffer that does not fit is left out
    // of both copies); FALSE ends it. Keeping anew starts from the next buffer. Graph thread.
    virtual HRESULT KeepSamples(BOOL keep) = 0;
    // Takes up to `capacity` bytes (whole frames of the stream's format) of what was kept,
    // oldest first: the same samples as they came in into `input` and as they went out into
    // `output`, each of `capacity` bytes; *length the bytes given (0 when nothing waits). The
    // caller keeps both buffers. Graph thread.
    virtual HRESULT ReadSamples(BYTE* input, BYTE* output, LONG capacity, LONG* length) = 0;

protected:
    ~IAmplifierMeter() = default;
};
