// What the media source's audio stream has decoded, for a tool that must tell a file that
// played from one whose sound the decoder refused, or one that damage cut short.
#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/reference_time.h"

constexpr IID IID_IAudioDecoding = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x61, 0x01}};

class IAudioDecoding : public IUnknown {
public:
    // Frames of decoded audio handed downstream since the source was made; the media time at
    // which the last of them ends; and where the file states that the audio stream ends, 0
    // when it does not say (or only guesses from its bit rate). E_FAIL when the source plays
    // no audio stream. Any thread.
    virtual HRESULT GetAudioDecoding(LONGLONG* framesDelivered, REFERENCE_TIME* soundEnd, REFERENCE_TIME* statedEnd) = 0;
};
