// The media libraries' own messages on standard error (FFmpeg's notes on damaged input, the
// sound system's on missing cards). The programs hide them and say in one line of their own
// what went wrong; a diagnosis may want them back. Any thread, before the first graph plays.
#pragma once

void ShowMediaLibraryMessages(bool shown);
