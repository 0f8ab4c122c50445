// What SDL's disk device plays over a whole run that opens several devices. The driver starts
// its file afresh at each open, so a player that plays a queue of files (one device each)
// would leave only the last file's sound in a plain file; a FIFO read all along keeps
// everything each device wrote, in order.
//
//     auto capture = FifoCapture::Start(scratch.File("played.fifo"));
//     UseDiskAudio(capture->Path());
//     ... play ...
//     const std::vector<uint8_t> played = capture->Finish();
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FifoCapture {
public:
    // Makes the FIFO at `path` and starts reading it on a thread of its own; null when it
    // cannot be made.
    static std::unique_ptr<FifoCapture> Start(const std::string& path);
    ~FifoCapture();
    FifoCapture(const FifoCapture&) = delete;
    FifoCapture& operator=(const FifoCapture&) = delete;

    const std::string& Path() const { return path; }
    // Everything read so far. Any thread.
    std::vector<uint8_t> Bytes();
    // Reads what is still in the FIFO, stops reading, and returns everything. Once the
    // writers have closed it.
    std::vector<uint8_t> Finish();

private:
    FifoCapture(std::string path, int descriptor);
    void ReadUntilStopped();
    // One read of what is there; false when nothing was.
    bool ReadAvailable();

    std::string path;
    int descriptor;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<uint8_t> bytes;
    std::thread reader;
};
