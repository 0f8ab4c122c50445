// Films for the track and subtitle tests, written with the FFmpeg libraries: a picture of one
// colour, any number of audio tracks of one tone each, text subtitle streams (SubRip, ASS,
// WebVTT, MP4 timed text), bitmap subtitle streams (DVB) and attached fonts; and subtitle
// files beside a film. Not thread-safe beyond one call at a time per file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_media.h"

struct ToneTrack {
    // A cosine at full level `level`, its phase 0 at the stream's time 0, so that the first
    // sample is not silent and every later one tells its own time.
    double frequency = 300.0;
    double level = 0.25;
    std::string language;  // ISO 639-2, "" for none
    std::string title;
    bool isDefault = false;
    int sampleRate = 0;  // 0: the film's
    int channels = 0;
};

struct SubtitleLine {
    double start = 0.0;  // seconds
    double stop = 0.0;
    std::string text;  // ASS text: {\c&H0000FF&} and the like are kept
};

struct TextSubtitleTrack {
    std::string encoder = "subrip";  // "subrip", "ass", "webvtt", "mov_text"
    // The ASS header the lines are styled by; empty: the plain default one (white text).
    std::string header;
    std::vector<SubtitleLine> lines;
    std::string language;
    std::string title;
    bool isDefault = false;
    bool isForced = false;
};

// A filled rectangle of one colour on the subtitle canvas.
struct SubtitlePicture {
    double start = 0.0;
    double stop = 0.0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    uint32_t colour = 0xFFFFFFFF;  // 0xAARRGGBB
};

struct BitmapSubtitleTrack {
    int canvasWidth = 720;
    int canvasHeight = 576;
    std::vector<SubtitlePicture> pictures;  // in time order, none overlapping
    std::string language;
    bool isDefault = false;
};

struct AttachedFont {
    std::string fileName;  // as the attachment names it
    std::vector<uint8_t> data;
};

struct FilmRecipe {
    std::string container = "matroska";
    double seconds = 4.0;
    bool withVideo = true;  // H.264, 25 pictures a second
    int width = 320;
    int height = 240;
    PictureLevels levels{32, 128, 128};  // a dark grey
    std::string audioEncoder = "pcm_s16le";  // one that takes 16-bit samples: or "flac"
    int sampleRate = 48000;
    int channels = 2;
    std::vector<ToneTrack> audio;
    std::vector<TextSubtitleTrack> text;
    std::vector<BitmapSubtitleTrack> bitmaps;
    std::vector<AttachedFont> fonts;
};

// A tone track, and a text track of lines, with nothing else said about them.
ToneTrack Tone(double frequency, const std::string& language = "", const std::string& title = "", bool isDefault = false);
TextSubtitleTrack TextTrack(const std::string& encoder, std::vector<SubtitleLine> lines);

// The ASS header of the plain default style, with the picture size it is laid out on.
std::string PlainAssHeader(int playResX = 384, int playResY = 288);

// Writes the film; false with a reason in *error when any step fails.
bool WriteFilm(const std::string& path, const FilmRecipe& recipe, std::string* error);

// Writes the lines as a subtitle file of the format its extension names (.srt, .ass, .ssa,
// .vtt); `header` as for TextSubtitleTrack (ASS and SSA only).
bool WriteSubtitleFile(const std::string& path, const std::vector<SubtitleLine>& lines, const std::string& header = "");
