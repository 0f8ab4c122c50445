// What the media source's audio stream has decoded, for a tool that must tell a file that
// played from one whose sound the decoder refused, or one that damage cut short.
#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/reference_time.h"

constexpr IID IID_IAudioDecoding = {0xF89DB404, 0x0209, 0x4B4E, {0xAF, 0x0C, 0x0F, 0x16, 0x77, 0xA4, 0x95, 0x11}};

class IAudioDecoding : public IUnknown {
public:
    // Frames of decoded audio handed downstream since the source was made; the media time at
    // which the last of them ends; and where the file states that the audio stream ends, 0
    // when it does not say (or only guesses from its bit rate). E_FAIL when the source plays
    // no audio stream. Any thread.
    virtual HRESULT GetAudioDecoding(LONGLONG* framesDelivered, REFERENCE_TIME* soundEnd, REFERENCE_TIME* statedEnd) = 0;
};
