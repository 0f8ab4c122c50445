/*
 * Formats each redraw into one stack buffer and writes it with a single fputs, so the text
 * replaces itself in place. Show sets a flag that Clear tests and resets, so Clear, which the
 * destructor also runs, writes nothing unless a line is up.
 */
#include "tools/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

ProgressLine::ProgressLine(double durationSeconds)
    : duration(durationSeconds), onTerminal(isatty(STDERR_FILENO) == 1), started(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(double mediaSeconds) {
    if (!onTerminal) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto whole = static_cast<long long>(mediaSeconds);
    char line[96];
    int length = 0;
    // A carriage return and "erase to the end of the line" redraw the one line in place.
    length += std::snprintf(line + length, sizeof line - length, "\r\033[K");
    // Media time past the duration stays at 100%; a duration of 0 skips the division.
    if (duration > 0) length += std::snprintf(line + length, sizeof line - length, "%3.0f%%  ", std::min(mediaSeconds / duration, 1.0) * 100.0);
    // 3725.5 seconds gives 1:02:05.5, the last part being 3725.5 less 3720.
    length += std::snprintf(line + length, sizeof line - length, "%lld:%02lld:%04.1f", whole / 3600, whole / 60 % 60,
                            mediaSeconds - static_cast<double>(whole / 60 * 60));
    // Too little wall time would make the quotient meaningless.
    if (wall > 0.05) std::snprintf(line + length, sizeof line - length, "  %.1fx real time", mediaSeconds / wall);
    std::fputs(line, stderr);
    std::fflush(stderr);
    shown = true;
}

void ProgressLine::Clear() {
    if (!shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown = false;
}
