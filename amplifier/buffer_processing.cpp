/*
 * Maps a stream format to a sample layout and passes the buffer to the gain stage as a count of
 * whole samples.
 */
#include "amplifier/buffer_processing.h"

#include "amplifier/audio_seen.h"
#include "amplifier/gain_stage.h"
#include "platform/dshow/wave_format.h"

namespace {

// The layout of a handled format; false for any other.
bool LayoutOf(const StreamFormat& format, SampleLayout* layout) {
    // The tag has to be tested before the width, since 4 bytes can mean Signed32 or Float32.
    if (format.formatTag == WAVE_FORMAT_PCM) {
        switch (format.bytesPerSample) {
        case 1: *layout = SampleLayout::kUnsigned8; return true;
        case 2: *layout = SampleLayout::kSigned16; return true;
        case 4: *layout = SampleLayout::kSigned32; return true;
        default: return false;
        }
    }
    if (format.formatTag == WAVE_FORMAT_IEEE_FLOAT) {
        switch (format.bytesPerSample) {
        case 4: *layout = SampleLayout::kFloat32; return true;
        case 8: *layout = SampleLayout::kFloat64; return true;
        default: return false;
        }
    }
    return false;
}

}  // namespace

void ProcessBuffer(const StreamFormat& format, BYTE* data, LONG length) {
    audioSeen.store(true, std::memory_order_relaxed);
    if (data == nullptr || length <= 0) return;
    SampleLayout layout;
    // On false, layout has not been assigned, so it must not be used.
    if (!LayoutOf(format, &layout)) return;
    // The division drops a fragment: 1003 bytes of 2-byte samples give 501, leaving the last byte
    // alone. LayoutOf has already excluded a zero divisor.
    AmplifySamples(layout, data, length / format.bytesPerSample, format.channelCount, format.samplesPerSecond);
}
