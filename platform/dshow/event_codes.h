// Graph event codes.
#pragma once

#include "platform/com/types.h"

constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_QUALITY_CHANGE = 0x0B;
// The video renderer has left full screen; both parameters 0.
constexpr LONG EC_FULLSCREEN_LOST = 0x12;
// The engine's own: the audio renderer has played the last sample of its stream, while the
// pictures may go on; both parameters 0. It counts toward EC_COMPLETE as well.
constexpr LONG EC_SOUND_ENDED = 0x0400;
