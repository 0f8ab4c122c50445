/*
 * Runs AudioDevice on SDL's disk driver and compares the file it writes with the samples put in.
 * The fixture selects the driver, and Play takes one buffer through open, start, write and end of
 * stream. Other tests drive the device step by step to watch its clock, a flush, a lost device and
 * the fallback driver. Callbacks arrive through promises, and a write larger than the queue gets
 * its own thread because it blocks until there is room.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "platform/media/audio/detail/audio_device.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

using namespace std::chrono_literals;

PcmFormat Format(AVSampleFormat sampleFormat, int rate, int channels) {
    PcmFormat format;
    format.sampleFormat = sampleFormat;
    format.sampleRate = rate;
    format.channels = channels;
    return format;
}

std::vector<int16_t> Ramp(size_t count) {
    std::vector<int16_t> samples(count);
    // Values run from 1000 to 20999, so they fit 16 bits and no sample equals silence. Sample 540
    // is 20980, and sample 541 wraps to 1017.
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(1000 + (i * 37) % 20000);
    return samples;
}

// The disk driver writes everything it plays to a file: what the tests read back.
class AudioDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        output = scratch.File("played.raw");
        // SDL looks at both variables when it starts the audio driver, so they must be set before
        // a test opens a device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        // A driver chosen through the hint is kept inside SDL and would outlast the unsetenv
        // calls.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Plays the bytes to their end and returns the file the device wrote.
    std::vector<uint8_t> Play(const PcmFormat& format, const uint8_t* data, size_t size, LONG volume = 0) {
        // Declared before the device, so it is destroyed after it and the callback's reference
        // stays valid. The end may be told once: a second set_value would throw.
        std::promise<void> ended;
        std::unique_ptr<AudioDevice> device;
        EXPECT_EQ(AudioDevice::Open(format, [&] { ended.set_value(); }, nullptr, &device), S_OK);
        // The failed expectation above does not leave the function, so a missing device has to be
        // caught here.
        if (!device) return {};
        EXPECT_STREQ(device->DriverName(), "disk");
        device->SetVolume(volume);
        device->Start();
        EXPECT_EQ(device->Write(data, size), S_OK);
        device->EndOfStream();
        EXPECT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
        // Destroying the device closes the file, so all its bytes are there to read.
        device.reset();
        return ReadBytes(output);
    }

    ScratchDirectory scratch;
    std::string output;
};

// Leading and trailing silence are the device's own; what lies between must be the data.
std::vector<uint8_t> WithoutSilenceAround(std::vector<uint8_t> bytes, uint8_t silence) {
    while (!bytes.empty() && bytes.back() == silence) bytes.pop_back();
    // Trimming goes by bytes, not samples: data that begins or ends with the silence byte would be
    // shortened as well.
    size_t lead = 0;
    while (lead < bytes.size() && bytes[lead] == silence) ++lead;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(lead));
    return bytes;
}

TEST_F(AudioDeviceTest, PlaysExactlyTheBytesWrittenInOrder) {
    // Half a second of stereo: 22050 frames, 44100 samples, 88200 bytes.
    const std::vector<int16_t> samples = Ramp(44100 / 2 * 2);
    const auto* data = reinterpret_cast<const uint8_t*>(samples.data());
    const std::vector<uint8_t> played = Play(Format(AV_SAMPLE_FMT_S16, 44100, 2), data, samples.size() * 2);
    EXPECT_TRUE(WithoutSilenceAround(played, 0) == std::vector<uint8_t>(data, data + samples.size() * 2));
}

TEST_F(AudioDeviceTest, VolumeIsInHundredthsOfADecibel) {
    const std::vector<int16_t> samples(8000, 20000);
    const auto* data = reinterpret_cast<const uint8_t*>(samples.data());
    // -602 means -6.02 dB, a factor of about 0.5, so 20000 should come out near 10000. The sample
    // checked below is number 50, at byte 100.
    const std::vector<uint8_t> half = WithoutSilenceAround(Play(Format(AV_SAMPLE_FMT_S16, 8000, 1), data, 16000, -602), 0);
    ASSERT_EQ(half.size(), 16000u);
    int16_t value;
    std::memcpy(&value, half.data() + 100, 2);
    EXPECT_NEAR(value, 10000, 20);
    // At -100 dB a sample of 20000 would scale to 0.2, so nothing but zeros may remain.
    const std::vector<uint8_t> silent = Play(Format(AV_SAMPLE_FMT_S16, 8000, 1), data, 16000, -10000);
    EXPECT_TRUE(WithoutSilenceAround(silent, 0).empty());
}

TEST_F(AudioDeviceTest, EightBitSilenceIsTheMiddleCode) {
    // Unsigned 8-bit samples centre on 128, so 200 is a steady offset that cannot be taken for
    // silence.
    const std::vector<uint8_t> samples(4000, 200);
    const std::vector<uint8_t> played = Play(Format(AV_SAMPLE_FMT_U8, 8000, 1), samples.data(), samples.size());
    EXPECT_TRUE(WithoutSilenceAround(played, 128) == samples);
}

TEST_F(AudioDeviceTest, ClockFollowsPlayingStandsWhilePausedAndRunsOnAfterTheEnd) {
    std::promise<void> ended;
    std::unique_ptr<AudioDevice> device;
    ASSERT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 8000, 1), [&] { ended.set_value(); }, nullptr, &device), S_OK);
    const std::vector<int16_t> samples = Ramp(3 * 8000);  // three seconds, more than the queue holds
    EXPECT_EQ(device->PlayedTime(), 0);
    device->Start();
    // Write blocks once the queue is full, so it runs here while the test's thread pauses the
    // device.
    std::thread writer([&] { device->Write(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2); });
    std::this_thread::sleep_for(200ms);
    device->Pause();
    const REFERENCE_TIME atPause = device->PlayedTime();
    // Times are in units of 100 ns: the bounds are 100 ms and 350 ms around a sleep of 200 ms,
    // which leaves room for device periods and scheduling.
    EXPECT_GT(atPause, 1000000);
    EXPECT_LT(atPause, 3500000);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(device->PlayedTime(), atPause);
    device->Start();
    // Joined only after the restart: a paused device does not drain its queue, and the writer
    // could wait for room forever.
    writer.join();
    device->EndOfStream();
    ASSERT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
    const REFERENCE_TIME atEnd = device->PlayedTime();
    // 24000 samples at 8000 Hz are three seconds, or 30000000 units; the end may be noticed up to
    // 100 ms late.
    EXPECT_GE(atEnd, 30000000);
    EXPECT_LT(atEnd, 31000000);
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(device->PlayedTime(), atEnd + 1000000) << "time runs on after the audio ended";
}

TEST_F(AudioDeviceTest, FlushDropsQueuedAudioAndReleasesABlockedWriter) {
    std::unique_ptr<AudioDevice> device;
    ASSERT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 8000, 1), nullptr, nullptr, &device), S_OK);
    const std::vector<int16_t> samples = Ramp(3 * 8000);  // three seconds: more than the queue holds
    std::promise<HRESULT> written;
    // The device is never started, so nothing drains the queue and this write has to block.
    std::thread writer([&] {
        written.set_value(device->Write(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2));
    });
    auto result = written.get_future();
    EXPECT_EQ(result.wait_for(200ms), std::future_status::timeout) << "a paused device fills up";
    device->BeginFlush();
    EXPECT_EQ(result.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(result.get(), S_FALSE);
    writer.join();
    EXPECT_EQ(device->Write(reinterpret_cast<const uint8_t*>(samples.data()), 2), S_FALSE) << "refused until the flush ends";
    device->EndFlush();
    // Still paused, the device can take this sample only if the flush emptied the full queue;
    // otherwise the call would block.
    EXPECT_EQ(device->Write(reinterpret_cast<const uint8_t*>(samples.data()), 2), S_OK);
}

// The disk driver's write fails at the file's size limit, and SDL stops the device as it
// stops one that went away: the device finds that out itself, within a period.
TEST_F(AudioDeviceTest, ALostDeviceSaysSoOnceTakesNothingMoreAndAReopenGoesOnFromThere) {
    const std::vector<int16_t> samples = Ramp(8000);  // one second
    const auto* data = reinterpret_cast<const uint8_t*>(samples.data());
    std::atomic<int> losses{0};
    std::promise<void> lost;
    std::promise<void> ended;
    std::unique_ptr<AudioDevice> device;
    {
        // At two bytes a frame the limit is reached after 250 ms. It ends with this block, so that
        // the reopened device can write its file.
        FileSizeLimit limit(4000);  // 2000 frames
        ASSERT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 8000, 1), [&] { ended.set_value(); },
                                    [&] {
                                        // Only the first loss fulfils the promise, as a second
                                        // set_value would throw; the counter still records
                                        // repeats.
                                        if (losses++ == 0) lost.set_value();
                                    },
                                    &device),
                  S_OK);
        device->Start();
        // The queue takes the whole second at once, so what is unplayed when the device is lost
        // stays there for the reopen.
        ASSERT_EQ(device->Write(data, samples.size() * 2), S_OK);
        ASSERT_EQ(lost.get_future().wait_for(5s), std::future_status::ready);
    }
    std::this_thread::sleep_for(150ms);
    const REFERENCE_TIME atReopen = device->PlayedTime();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(device->PlayedTime(), atReopen) << "the lost device takes nothing more and its clock stands";
    EXPECT_EQ(losses.load(), 1) << "SDL calls a lost device on; the loss is told once";
    // Turns the clock into frames: 250 ms is 2500000 units, and 2500000 * 8000 / 10000000 gives
    // 2000.
    const int64_t taken = av_rescale(atReopen, 8000, UNITS);
    EXPECT_NEAR(static_cast<double>(taken), 2000.0, 600.0) << "what the device wrote until its write failed";
    ASSERT_EQ(device->Reopen(), S_OK);
    // Nothing is written again after the reopen, so the end can come only from playing what was
    // still queued.
    device->EndOfStream();
    ASSERT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(losses.load(), 1);
    device.reset();
    // The new device started the file afresh: it holds exactly the rest, from the clock on.
    EXPECT_TRUE(WithoutSilenceAround(ReadBytes(output), 0) == std::vector<uint8_t>(data + taken * 2, data + samples.size() * 2));
}

TEST_F(AudioDeviceTest, DeviceThatCannotOpenFallsBackToTheSilentDriver) {
    // Replaces the path from SetUp with one whose directory does not exist, so the disk driver
    // cannot create its file.
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-directory/played.raw", 1);
    std::promise<void> ended;
    std::unique_ptr<AudioDevice> device;
    ASSERT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 8000, 1), [&] { ended.set_value(); }, nullptr, &device), S_OK);
    EXPECT_STREQ(device->DriverName(), "dummy");
    const std::vector<int16_t> samples = Ramp(800);
    device->Start();
    ASSERT_EQ(device->Write(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2), S_OK);
    device->EndOfStream();
    // The silent driver still uses up audio, so the end of these 800 frames, 100 ms, arrives as
    // usual.
    EXPECT_EQ(ended.get_future().wait_for(5s), std::future_status::ready);
}

TEST_F(AudioDeviceTest, FormatsADeviceCannotTakeFail) {
    std::unique_ptr<AudioDevice> device;
    // Nine channels here and a rate of zero below: both must fail and leave the pointer empty,
    // with no fallback to the silent driver.
    EXPECT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 8000, 9), nullptr, nullptr, &device), E_FAIL);
    EXPECT_EQ(AudioDevice::Open(Format(AV_SAMPLE_FMT_S16, 0, 2), nullptr, nullptr, &device), E_FAIL);
    EXPECT_FALSE(device);
}

}  // namespace
