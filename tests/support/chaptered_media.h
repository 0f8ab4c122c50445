// Recordings with chapters, made as users make them: FFmpeg's own program, given a metadata
// file that lists the chapters.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_media.h"

// A 300 Hz sine of `seconds` (8 kHz mono FLAC in Matroska) whose chapters start at `chapters`
// (seconds, ascending; each ends where the next starts, the last at the end). The metadata
// file goes into `scratch`.
bool WriteChapteredRecording(const ScratchDirectory& scratch, const std::string& path, double seconds,
                             const std::vector<double>& chapters, std::string* error);
