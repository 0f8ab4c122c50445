// The steps of a long file: a chapter at a time (PgUp and PgDn), or a tenth of the duration
// where the file has no chapters, and back to the start (Home). Each steps from where
// playback is at that moment. GUI thread.
#pragma once

#include <vector>

// Where a chapter step from `position` goes among the chapters starting at `starts` (seconds,
// ascending; the media's start counts as one): forward, the next start (none after the last);
// back, the start of the chapter playing when more than 5 s of it have played, else the start
// of the one before it (its own, for the first). False when there is nowhere to go.
bool ChapterStepTarget(const std::vector<double>& starts, double position, bool forward, double* target);

// To the next or the previous chapter of the file; without chapters a tenth of the duration
// on or back.
void StepChapter(bool forward);
// To the start of the file.
void SeekToStart();
