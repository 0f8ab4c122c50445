// Recipes for broken and odd media files: wave files with any header field, RF64 files with
// any sample count, and the corpus of damaged inputs that both programs and the fuzz
// target's seeds are made from. Each corpus case states the outcome the headless player
// must give for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every field of a canonical 44-byte wave header; the data follows it as given.
struct WavFields {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    uint16_t bitsPerSample = 16;
    int64_t blockAlign = -1;  // -1: channels x bits / 8
    int64_t dataSize = -1;    // -1: the size of the data given
};
std::vector<uint8_t> WavFile(const WavFields& fields, const std::vector<uint8_t>& data);

// An RF64 file (a wave file with 64-bit sizes) whose ds64 chunk states `sampleCount`, with
// the given 16-bit stereo 48 kHz data.
std::vector<uint8_t> Rf64File(uint64_t sampleCount, const std::vector<uint8_t>& data);

// `frames` frames of a 16-bit sine at about 440 Hz in every one of `channels` channels.
std::vector<uint8_t> SinePcm16(int frames, int channels, int sampleRate);

// What lumora-render gives for a corpus case: exit 0 with "Played to the end.", or exit 1
// with `reason` after the file name.
struct BrokenInput {
    std::string name;
    std::vector<uint8_t> bytes;
    bool plays = false;
    std::string reason;  // when it does not play
};

// The corpus: zero length, random bytes, text, truncations at several offsets (inside the
// header too), absurd wave fields, sizes past the end, data labelled with a codec it is
// not in, huge durations and many channels.
std::vector<BrokenInput> BrokenInputs();
