// lumora-render -o: the player's graph (the amplifier first) with the file-writing audio
// renderer in place of the sound device, run as fast as the machine allows.
#pragma once

// Writes the amplified sound of `input` to `output`, whose extension names the type: of audio
// track `audioTrack` (counted from 1), or the one the file plays first when it is 0. Returns
// the exit status: 0 written, 1 a file that cannot be read or written or has no such track
// (with the reason on standard error), 2 an output name of no known type.
int RenderToFile(const char* input, const char* output, bool overwrite, int audioTrack);
