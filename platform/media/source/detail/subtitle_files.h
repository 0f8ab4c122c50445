// The subtitle files a user keeps beside a film: in its directory, named as the film up to its
// extension, then ".srt", ".ass", ".ssa" or ".vtt" (in any case), with or without a language
// part between ("film.en.srt"; "film.mkv.srt" has none, it names the film whole).
#pragma once

#include <string>
#include <vector>

struct SubtitleFileName {
    std::string path;      // bytes, as the directory holds the name
    std::string name;      // the file's name without its directory
    std::string language;  // the language part ("en"), empty when there is none
};

// For the media file named `mediaNameBytes` (absolute or relative): in the order of the
// extensions above, for each the file without a language part first, then the others by
// name; at most a few dozen. None when the directory cannot be read. Any thread.
std::vector<SubtitleFileName> SubtitleFilesBeside(const std::string& mediaNameBytes);
