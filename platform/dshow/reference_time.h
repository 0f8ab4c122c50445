// Media time: REFERENCE_TIME counts 100-nanosecond units; REFTIME is seconds as a double.
#pragma once

#include "platform/com/types.h"

using REFERENCE_TIME = LONGLONG;
using REFTIME = double;

constexpr REFERENCE_TIME UNITS = 10000000;
