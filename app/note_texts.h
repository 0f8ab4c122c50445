// The texts of the on-screen notes. Each first empties `text` (its storage stays) and ends
// with a 0 character that the count includes. GUI thread.
#pragma once

#include "app/wide_text.h"

// "HH:MM:SS / HH:MM:SS": where a seek goes and the duration, each cut to the whole second, the
// hours with at least two digits. A negative, NaN or infinite value, or one of 10^15 seconds
// or more, shows as zero.
void BuildSeekNote(double position, double duration, WideText* text);

// The volume, `volume` in hundredths of a decibel (whole decibels, or -10000 for silence):
// "Volume 0 dB", "Volume −6 dB" (a true minus sign), "Volume silent"; while muted
// "Muted, volume −6 dB", the level that unmuting returns to.
void BuildVolumeNote(LONG volume, bool muted, WideText* text);

// "<kind> N of M", then ": " and the language and the title where the file names them (joined
// by ", "): the track a key has chosen, counted from 1. Language and title are terminated
// texts, empty when not known.
void BuildTrackNote(const WCHAR* kind, int32_t track, int32_t count, const WCHAR* language, const WCHAR* title,
                    WideText* text);
