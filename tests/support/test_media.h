// Short real media files for tests, written with the FFmpeg libraries, and an independent
// decoder that turns a file's best audio stream into the reference PCM the tests compare
// against. Not thread-safe beyond one call at a time per file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The levels of one colour in a Y'CbCr picture.
struct PictureLevels {
    int y = 0;
    int cb = 128;
    int cr = 128;
};

struct MediaRecipe {
    std::string container;     // libavformat muxer name: "wav", "flac", "ogg", "mp3", "mp4", ...
    std::string audioEncoder;  // encoder name ("pcm_s16le", "libvorbis", ...); empty: no audio
    std::string sampleFormat;  // sample format given to the encoder ("s16", "fltp", ...);
                               // empty: the encoder's first
    int sampleRate = 44100;
    int channels = 2;  // 1, 2 or 6 (5.1)
    double seconds = 1.0;
    bool withVideo = false;  // H.264 at 64x48 (or the encoder and size below), 10 frames per second
    std::string videoEncoder = "libx264";      // or "mjpeg", ...
    std::string videoPixelFormat = "yuv420p";  // a 4:2:0 format: "yuv420p", "yuvj420p"
    double videoSeconds = 0.0;  // the video's own length; 0: `seconds`
    int videoWidth = 64;     // even sizes only (4:2:0 pictures)
    int videoHeight = 48;
    // Pictures of the test pattern below instead of moving stripes.
    bool videoQuadrants = false;
    // Pictures of this one colour, in the stream's own levels, instead of moving stripes.
    bool videoSolid = false;
    PictureLevels videoLevels;
    // What the stream states of its colours, by libavutil's names: the range ("tv", "pc") and
    // the matrix ("bt709", "smpte170m", ...); empty: nothing.
    std::string videoRange;
    std::string videoMatrix;
    bool withCoverArt = false;  // a PNG attached picture, as tag editors add to music files
    // The audio's time stamps: its first sample at this time (the pictures start at 0) ...
    double audioStartSeconds = 0.0;
    // ... and, from the first packet at or after this much audio, that much later (a gap in
    // the stream's time) ...
    double audioGapAfterSeconds = 0.0;
    double audioGapSeconds = 0.0;
    // ... and the pictures' time stamps jump with them, at the same time.
    bool gapInPictures = false;
    // Matroska only: every cluster (of a second each) that starts at or after this time is
    // stamped that much earlier, as in a file cut and joined whose times run back.
    double clustersBackAfterSeconds = 0.0;
    double clustersBackSeconds = 0.0;
    // A/V sync marks instead of the test signal and the pictures above: a click of
    // kClickSeconds at every whole second of the audio's time stamps (silence between), and
    // a white picture at every whole second (black between).
    bool syncMarks = false;
    std::map<std::string, std::string> tags;  // container-level metadata
    std::map<std::string, std::string> audioTags;  // the audio stream's own (a track's title)
    // Matroska only: the duration its header states, shorter than the streams as many real
    // files claim; 0: the true one.
    double statedSeconds = 0.0;
    // MP4 only: the index before the data, as phones and web videos write it, so that a file
    // cut short still opens and promises all of its length.
    bool indexFirst = false;
};

// The quadrant test pattern: red top left, green top right, blue bottom left, and bottom
// right a grey whose level tells the picture's number (TestPatternGrey, never black; it wraps
// after 20 pictures). Quadrant edges at multiples of 16 keep the colours exact through the
// encoder.
struct TestPatternColour {
    int red;
    int green;
    int blue;
};
constexpr TestPatternColour kPatternRed{255, 0, 0};
constexpr TestPatternColour kPatternGreen{0, 255, 0};
constexpr TestPatternColour kPatternBlue{0, 0, 255};
// The grey level of picture `picture` (0-based), and the picture whose grey is nearest to
// `level` (-1 for black).
int TestPatternGrey(int64_t picture);
int TestPatternPictureOfGrey(int level);

// What a picture of the quadrant pattern shows in the rectangle at (left, top) of an image,
// read at the centre of each quadrant: whether red, green and blue are in place (each channel
// within 40 of the colour) and the picture number that the grey tells (-1 when it is not
// grey). `pixel` gives the colour at a point as 0xAARRGGBB.
struct PatternReading {
    bool coloursInPlace = false;
    int picture = -1;
};
PatternReading ReadQuadrantPattern(const std::function<uint32_t(int x, int y)>& pixel, int left, int top, int width, int height);

constexpr double kClickSeconds = 0.005;
constexpr double kClickLevel = 0.5;

// An audio-only recipe without tags.
MediaRecipe AudioRecipe(const std::string& container, const std::string& encoder, const std::string& sampleFormat = "",
                        int sampleRate = 44100, int channels = 2, double seconds = 1.0);

// Whether this machine's libavcodec has the named encoder.
bool EncoderAvailable(const std::string& name);

// Writes the file; false with a reason in *error when any step fails.
bool WriteTestMedia(const std::string& path, const MediaRecipe& recipe, std::string* error);

// Decoded audio, interleaved, in the decoder's own sample format made packed.
struct DecodedAudio {
    std::string sampleFormat;  // packed: "u8", "s16", "s32", "flt" or "dbl"
    int bytesPerSample = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<uint8_t> bytes;
};

// Decodes the best audio stream of the file from its start to its end; fails for a decoder
// whose format, made packed, is not one of the five above.
bool DecodeReferenceAudio(const std::string& path, DecodedAudio* audio, std::string* error);

// A fresh empty directory for one test's files, removed by the destructor.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Writes raw bytes to a file (for broken inputs).
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
