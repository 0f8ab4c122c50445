// The one line the player prints: why the file does not play.
#pragma once

// Writes "lumora: FILE: <reason>" to standard error, FILE being the media path as given.
// GUI thread.
void ReportUnplayableFile(const char* reason);

// At the end of the stream, in the words lumora-render uses: a file whose audio stream gave
// no sound (cut short after a header that promises more, or data its codec refuses) is
// reported as unplayable, and one whose sound ended well before the file states gets a line
// that says where. Nothing for a file without audio or with all of its sound.
void ReportDecodedSound();
