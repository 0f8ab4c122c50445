/*
 * Writes the chapter list as an FFmpeg metadata file, then has the ffmpeg program join it to a
 * generated sine.
 */
#include "tests/support/chaptered_media.h"

#include <fstream>

#include "tests/support/shell_run.h"

bool WriteChapteredRecording(const ScratchDirectory& scratch, const std::string& path, double seconds,
                             const std::vector<double>& chapters, std::string* error) {
    const std::string metadata = scratch.File("chapters.txt");
    {
        // The inner block closes the file, so that its text is on disk before ffmpeg reads it.
        std::ofstream file(metadata);
        file << ";FFMETADATA1\n";
        for (size_t i = 0; i < chapters.size(); ++i) {
            // In milliseconds, chapters {0, 2.5} of 10 seconds become 0 to 2500 and 2500 to 10000.
            const double end = i + 1 < chapters.size() ? chapters[i + 1] : seconds;
            file << "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" << static_cast<long long>(chapters[i] * 1000)
                 << "\nEND=" << static_cast<long long>(end * 1000) << "\ntitle=Chapter " << i + 1 << "\n";
        }
    }
    // Input 0 is the sine and input 1 the metadata file.
    const ShellRun made = RunShell(scratch, "ffmpeg -v error -y -f lavfi -i sine=frequency=300:sample_rate=8000:duration=" +
                                                std::to_string(seconds) + " -i " + ShellQuoted(metadata) +
                                                " -map 0 -map_chapters 1 -c:a flac " + ShellQuoted(path));
    if (made.exitCode != 0) *error = "ffmpeg: " + made.err;
    return made.exitCode == 0;
}
