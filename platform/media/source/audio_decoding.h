// What the media source's audio stream has decoded, for a tool that must tell a file that
// played from one whose sound the decoder refused.
#pragma once

#include "platform/com/unknown.h"

constexpr IID IID_IAudioDecoding = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x61, 0x01}};

class IAudioDecoding : public IUnknown {
public:
    // Frames of decoded audio handed downstream since the source was made, and packets the
    // decoder refused as broken. E_FAIL when the source plays no audio stream. Any thread.
    virtual HRESULT GetAudioDecoding(LONGLONG* framesDelivered, LONGLONG* packetsRefused) = 0;
};
