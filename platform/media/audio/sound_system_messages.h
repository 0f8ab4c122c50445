// The sound system's own messages on standard error: ALSA reports every card it looks for and
// does not find while SDL searches for a device, which on a machine without sound is a page
// of errors before the fallback to silence. Process-wide; any thread before the first device
// opens.
#pragma once

// Shown as ALSA prints them, or hidden altogether.
void ShowSoundSystemMessages(bool shown);
