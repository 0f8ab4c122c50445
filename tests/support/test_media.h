// Short real media files for tests, written with the FFmpeg libraries, and an independent
// decoder that turns a file's best audio stream into the reference PCM the tests compare
// against. Not thread-safe beyond one call at a time per file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TestMediaSpec {
    std::string container;     // libavformat muxer name: "wav", "flac", "ogg", "mp3", "mp4", ...
    std::string audioEncoder;  // encoder name ("pcm_s16le", "libvorbis", ...); empty: no audio
    std::string sampleFormat;  // sample format given to the encoder ("s16", "fltp", ...);
                               // empty: the encoder's first
    int sampleRate = 44100;
    int channels = 2;  // 1, 2 or 6 (5.1)
    double seconds = 1.0;
    bool withVideo = false;  // H.264 at 64x48 (or the size below), 10 frames per second
    int videoWidth = 64;     // even sizes only (4:2:0 pictures)
    int videoHeight = 48;
    bool withCoverArt = false;  // a PNG attached picture, as tag editors add to music files
    std::map<std::string, std::string> tags;  // container-level metadata
};

// An audio-only spec without tags.
TestMediaSpec AudioSpec(const std::string& container, const std::string& encoder, const std::string& sampleFormat = "",
                        int sampleRate = 44100, int channels = 2, double seconds = 1.0);

// Whether this machine's libavcodec has the named encoder.
bool EncoderAvailable(const std::string& name);

// Writes the file; false with a reason in *error when any step fails.
bool WriteTestMedia(const std::string& path, const TestMediaSpec& spec, std::string* error);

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
