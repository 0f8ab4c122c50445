// A one-line progress display on standard error while a file is written: percent when the
// length is known, media time, and speed as a multiple of real time. It shows only when
// standard error is a terminal and is cleared at the end. Main thread.
#pragma once

#include <chrono>

class ProgressLine {
public:
    // `durationSeconds` 0 when the length is not known.
    explicit ProgressLine(double durationSeconds);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(double mediaSeconds);
    void Clear();

private:
    double duration;
    bool onTerminal;
    bool shown = false;
    std::chrono::steady_clock::time_point started;
};
