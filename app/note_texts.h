// The texts of the on-screen notes. Each first empties `text` (its storage stays) and ends
// with a 0 character that the count includes. GUI thread.
#pragma once

#include "app/wide_text.h"

// "HH:MM:SS / HH:MM:SS": where a seek goes and the duration, each cut to the whole second, the
// hours with at least two digits. A negative, NaN or infinite value, or one of 10^15 seconds
// or more, shows as zero.
void BuildSeekNote(double position, double duration, WideText* text);
