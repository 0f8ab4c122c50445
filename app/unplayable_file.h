// The one line the player prints: why the file does not play.
#pragma once

// Writes "lumora: FILE: <reason>" to standard error, FILE being the media path as given.
// GUI thread.
void ReportUnplayableFile(const char* reason);
