// The two clock texts of the bottom row, built digit by digit from a number of seconds.
// Each first empties `text` (its storage stays), then writes digits, ":" and "." and ends
// with a 0 character that the count includes. A negative, NaN or infinite value, or one of
// 10^15 seconds or more, shows as zero. GUI thread.
#pragma once

#include "app/wide_text.h"

// MM:SS.hh or H:MM:SS.hh, rounded to the nearest hundredth.
void BuildDurationText(double seconds, WideText* text);

// MM:SS.t or H:MM:SS.t, cut (never rounded) to the tenth.
void BuildPositionText(double seconds, WideText* text);
