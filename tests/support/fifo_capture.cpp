/*
 * Collects what is written to a named pipe. A reader thread appends to `bytes` under `lock` until
 * `stop` is set, and Finish joins it and then empties the pipe on the calling thread.
 */
#include "tests/support/fifo_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

std::unique_ptr<FifoCapture> FifoCapture::Start(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return nullptr;
    // Opened for writing too, so that it never reads as ended between two devices and a
    // device's open never waits for a reader.
    const int descriptor = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    return std::unique_ptr<FifoCapture>(new FifoCapture(path, descriptor));
}

// The thread starts during initialization, so the members it uses must be declared before
// `reader`.
FifoCapture::FifoCapture(std::string fifoPath, int fifoDescriptor)
    : path(std::move(fifoPath)), descriptor(fifoDescriptor), reader([this] { ReadUntilStopped(); }) {}

FifoCapture::~FifoCapture() {
    Finish();
    close(descriptor);
}

std::vector<uint8_t> FifoCapture::Bytes() {
    std::lock_guard<std::mutex> guard(lock);
    return bytes;
}

std::vector<uint8_t> FifoCapture::Finish() {
    stop = true;
    if (reader.joinable()) reader.join();
    while (ReadAvailable()) {
    }
    return Bytes();
}

void FifoCapture::ReadUntilStopped() {
    while (!stop) {
        pollfd ready{descriptor, POLLIN, 0};
        // The 20 ms limit lets the loop notice `stop` when no data comes.
        if (poll(&ready, 1, 20) > 0) ReadAvailable();
    }
}

bool FifoCapture::ReadAvailable() {
    uint8_t chunk[65536];
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    // The descriptor is non-blocking, so an empty pipe gives -1 here and ends the loop in Finish.
    if (count <= 0) return false;
    std::lock_guard<std::mutex> guard(lock);
    bytes.insert(bytes.end(), chunk, chunk + count);
    return true;
}
