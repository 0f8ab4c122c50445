// The one line the player prints: why the file does not play.
#pragma once

// Writes "lumora: FILE: <reason>" to standard error, FILE being the media path as given.
// GUI thread.
void ReportUnplayableFile(const char* reason);

// At the end of the stream: a file whose audio stream gave no sound at all (cut short after
// a header that promises more, or data its codec refuses) is reported as unplayable, in the
// words lumora-render uses. Nothing for a file without audio.
void ReportUndecodedSound();
