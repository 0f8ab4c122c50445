// What converting one decoded picture to the renderer's 32-bit RGB costs the video decoder, on
// 1080p files of the kinds players meet: full-range MJPEG (a deprecated "J" pixel format) and
// H.264 stating BT.709. Decoding is not timed; the CPU time is the converting thread's own.
// Beside the time, the warnings the libraries give per picture (counted, not printed).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/media/source/detail/video_decoder.h"
#include "tests/support/test_media.h"

namespace {

std::atomic<long long> warnings{0};

void CountWarning(void*, int level, const char*, va_list) {
    if (level <= AV_LOG_WARNING) warnings.fetch_add(1, std::memory_order_relaxed);
}

MediaRecipe Film(const std::string& container, const std::string& encoder, const std::string& pixelFormat,
                 const std::string& matrix) {
    MediaRecipe recipe;
    recipe.container = container;
    recipe.withVideo = true;
    recipe.videoEncoder = encoder;
    recipe.videoPixelFormat = pixelFormat;
    recipe.videoMatrix = matrix;
    recipe.videoWidth = 1920;
    recipe.videoHeight = 1080;
    recipe.seconds = 2.0;
    return recipe;
}

void ConvertPicture(benchmark::State& state, MediaRecipe recipe) {
    av_log_set_callback(CountWarning);
    ScratchDirectory scratch;
    const std::string path = scratch.File("film." + recipe.container);
    std::string error;
    std::unique_ptr<MediaFile> file;
    std::unique_ptr<VideoDecoder> decoder;
    if (!WriteTestMedia(path, recipe, &error) || FAILED(MediaFile::Open(path, &file, &error)) || file->VideoStream() < 0) {
        state.SkipWithError(error.empty() ? "no video stream" : error.c_str());
        return;
    }
    file->SetStreamRead(file->VideoStream(), true);
    if (FAILED(VideoDecoder::Create(*file, file->VideoStream(), &decoder))) {
        state.SkipWithError("no decoder");
        return;
    }
    const int rowBytes = decoder->Width() * 4;
    std::vector<uint8_t> picture(static_cast<size_t>(rowBytes) * decoder->Height());
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    const long long before = warnings.load();
    for (auto _ : state) {
        state.PauseTiming();
        // The film is played again from its start as often as the measurement needs.
        if (decoder->Next(&start, &stop) != S_OK) {
            file->Seek(0);
            decoder->Restart(0);
            decoder->Next(&start, &stop);
        }
        state.ResumeTiming();
        if (!decoder->Convert(picture.data(), rowBytes)) {
            state.SkipWithError("a picture was not converted");
            return;
        }
        benchmark::DoNotOptimize(picture.data());
    }
    state.counters["warnings"] = benchmark::Counter(static_cast<double>(warnings.load() - before) /
                                                    static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(ConvertPicture, mjpeg_yuvj420p_1080p, Film("matroska", "mjpeg", "yuvj420p", ""))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertPicture, h264_yuv420p_bt709_1080p, Film("matroska", "libx264", "yuv420p", "bt709"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
