// A subtitle file beside a film, read whole when it is first shown: the packets of its
// subtitle stream in order, each with its times from the film's start (the file's own zero),
// and the stream's format. Such files are small; one that holds more than a film's worth of
// lines is read that far.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/dshow/reference_time.h"
#include "platform/media/formats/subtitle_format.h"

class SubtitleFile {
public:
    struct Line {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;  // at `start` when the file does not say
        std::vector<uint8_t> data;
    };

    // Reads the file named by the path bytes, a local regular file only (as MediaFile opens
    // one). On failure *file is empty and the result says why: MediaFile::Open's, or
    // VFW_E_UNSUPPORTED_STREAM for a file without a subtitle stream.
    static HRESULT Read(const std::string& pathBytes, std::unique_ptr<SubtitleFile>* file);

    // The codec, its canvas and its header; no fonts.
    const SubtitleFormat& Format() const { return format; }
    const std::vector<Line>& Lines() const { return lines; }

private:
    SubtitleFile() = default;

    SubtitleFormat format;
    std::vector<Line> lines;
};
