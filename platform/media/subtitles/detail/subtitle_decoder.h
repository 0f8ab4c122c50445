// FFmpeg's decoder for one subtitle track: each packet becomes its lines, as ASS events for
// text subtitles (SubRip, ASS and SSA, MP4 timed text, WebVTT) and as pictures for bitmap ones
// (PGS, DVB, VobSub). Used by one thread at a time.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/reference_time.h"
#include "platform/media/formats/subtitle_format.h"

// What one packet decodes to, its times made absolute (stream times of the segment).
struct DecodedSubtitle {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;  // INT64_MAX: until the next subtitle
    std::vector<std::string> events;  // text: ASS event lines
    std::vector<const AVSubtitleRect*> pictures;  // bitmaps: valid until the next Decode
    int canvasWidth = 0;  // the canvas the pictures lie on, 0 when the codec states none
    int canvasHeight = 0;
};

class SubtitleDecoder {
public:
    // A decoder for the format's codec and header; false with *decoder empty for a codec
    // FFmpeg does not decode.
    static bool Create(const SubtitleFormat& format, std::unique_ptr<SubtitleDecoder>* decoder);
    ~SubtitleDecoder();
    SubtitleDecoder(const SubtitleDecoder&) = delete;
    SubtitleDecoder& operator=(const SubtitleDecoder&) = delete;

    bool IsText() const { return text; }
    // The ASS header of a text track, as the decoder makes it (or the track's own).
    std::string AssHeader() const;

    // Decodes one packet; false when it gives nothing to show (an empty bitmap set counts:
    // it clears the screen, and gives true with no pictures). `stop` at `start` when the
    // packet's length is not known.
    bool Decode(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop, DecodedSubtitle* decoded);

private:
    explicit SubtitleDecoder(AVCodecContext* codec);

    AVCodecContext* codec;
    AVSubtitle subtitle{};
    bool holding = false;  // `subtitle` holds lines to free
    bool text = false;
    std::vector<uint8_t> padded;
};
