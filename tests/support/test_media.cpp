/*
 * Writes short media files with made-up sound and pictures through the FFmpeg libraries, and
 * decodes a file's audio back to interleaved PCM. One MediaWriter makes one file: the encoders and
 * their streams are set up first, then the header is written, then frames are filled and encoded
 * one at a time in time order, and at the end the encoders are flushed and the trailer is written.
 * Streams must exist before the header, and packets can follow only after it. Times that a muxer
 * would not write by itself are patched into the bytes of the finished Matroska file.
 */
#include "tests/support/test_media.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "tests/support/av_owners.h"
#include "tests/support/test_signal.h"

namespace {

// Stores `value` (full scale ±1) in one sample of the given packed sample format.
void StoreSample(AVSampleFormat format, double value, uint8_t* target) {
    // Planar formats share the case of their packed twin, since one sample looks the same in both;
    // the caller works out where it lies. Other formats leave the target untouched.
    switch (av_get_packed_sample_fmt(format)) {
    // Unsigned samples are centred on 128: -1 gives 1, 0 gives 128 and +1 gives 255.
    case AV_SAMPLE_FMT_U8:
        *target = static_cast<uint8_t>(std::lrint(value * 127.0 + 128.0));
        break;
    case AV_SAMPLE_FMT_S16: {
        // Scaling by 32767 keeps both ends in range: +1 times 32768 would not fit an int16_t.
        const auto v = static_cast<int16_t>(std::lrint(value * 32767.0));
        std::memcpy(target, &v, sizeof v);
        break;
    }
    case AV_SAMPLE_FMT_S32: {
        // The scale is 8388607 * 256, the 24-bit full scale moved to the upper three bytes, so ±1
        // stays inside int32_t and loses nothing at full scale when only 24 bits are coded.
        const auto v = static_cast<int32_t>(std::lrint(value * 2147483392.0));
        std::memcpy(target, &v, sizeof v);
        break;
    }
    case AV_SAMPLE_FMT_FLT: {
        const auto v = static_cast<float>(value);
        std::memcpy(target, &v, sizeof v);
        break;
    }
    case AV_SAMPLE_FMT_DBL:
        std::memcpy(target, &value, sizeof value);
        break;
    default:
        break;
    }
}

// One encoder feeding one stream of the output file.
struct EncodedStream {
    CodecContext codec;
    // Belongs to the output context, not to this struct.
    AVStream* stream = nullptr;
    // Counts what has been encoded so far, without the start offset or the gap; AudioTiming turns
    // it into a time stamp.
    int64_t nextPts = 0;
    int64_t totalFrames = 0;  // samples per channel for audio, pictures for video
};

// Where the audio's samples lie in time: its start, and a gap after some of it; and the
// pictures', when the gap is in them too.
struct AudioTiming {
    // The start and both gap values are samples per channel. OpenAudio fills them in, so a file
    // without audio keeps the zeros.
    int64_t startFrames = 0;
    int64_t gapAfterFrames = 0;
    int64_t gapFrames = 0;
    int sampleRate = 1;
    bool inPictures = false;

    // With a gap of 22050 after 44100 and no start offset, frame 44099 keeps 44099 and frame 44100
    // becomes 66150.
    int64_t PtsOf(int64_t frame) const { return startFrames + frame + (gapFrames > 0 && frame >= gapAfterFrames ? gapFrames : 0); }
    // At 10 pictures a second.
    int64_t PicturePtsOf(int64_t picture) const {
        // Compares picture / 10 with gapAfterFrames / sampleRate, multiplied out to stay in
        // integers. At 44100 Hz with a gap of 22050 after 44100, picture 9 stays 9 (396900 <
        // 441000) and picture 10 becomes 10 + 5 = 15. The gap is cut down to whole pictures.
        if (!inPictures || gapFrames == 0 || picture * sampleRate < gapAfterFrames * 10) return picture;
        return picture + gapFrames * 10 / sampleRate;
    }
};

// Good for a single Write: the counters, the timing and the cover stream keep their values
// afterwards, which is why WriteTestMedia makes a new writer for each file.
class MediaWriter {
public:
    bool Write(const std::string& path, const MediaRecipe& recipe, std::string* error);

private:
    bool OpenAudio(const MediaRecipe& recipe, std::string* error);
    bool OpenVideo(const MediaRecipe& recipe, std::string* error);
    bool OpenEncoder(EncodedStream* encoded, std::string* error);
    bool EncodeAudioFrame(std::string* error);
    double AudioValue(int64_t frame, int64_t pts, int channel, int sampleRate) const;
    bool EncodeVideoFrame(std::string* error);
    bool AddCoverArt(std::string* error);
    bool WriteCoverArt(std::string* error);
    bool Send(EncodedStream* encoded, AVFrame* frame, std::string* error);

    // Owns the streams that audio.stream, video.stream and coverArt point to; those pointers are
    // dead once Write resets it.
    OutputContext output;
    EncodedStream audio;
    EncodedStream video;
    AVStream* coverArt = nullptr;
    // Encoded before the header, because its stream must be declared there, and held until
    // WriteCoverArt can send it after the header.
    Packet coverPicture{av_packet_alloc()};
    // Shared by the sound, the pictures and the cover. Each user unreferences it first and sets
    // its format again.
    Frame frame{av_frame_alloc()};
    // Shared by both encoders in Send. av_interleaved_write_frame takes over its contents and
    // leaves it blank for the next use.
    Packet packet{av_packet_alloc()};
    bool quadrants = false;
    bool solid = false;
    PictureLevels levels;
    bool syncMarks = false;
    AudioTiming timing;
};

struct YuvColour {
    int y;
    int u;
    int v;
};

// Limited-range BT.601, which is what decoders assume for such a stream.
YuvColour YuvOf(const TestPatternColour& c) {
    // Pure red gives 81, 90, 240 and white gives 235, 128, 128. The chroma factors of each row add
    // up to zero, so a grey has 128 in both chroma planes and its level shows in luma alone.
    const double y = 16.0 + (65.481 * c.red + 128.553 * c.green + 24.966 * c.blue) / 255.0;
    const double u = 128.0 + (-37.797 * c.red - 74.203 * c.green + 112.0 * c.blue) / 255.0;
    const double v = 128.0 + (112.0 * c.red - 93.786 * c.green - 18.214 * c.blue) / 255.0;
    return {static_cast<int>(std::lround(y)), static_cast<int>(std::lround(u)), static_cast<int>(std::lround(v))};
}

// Every sample of each plane of a 4:2:0 picture at the colour's level.
void FillSolid(AVFrame* picture, const PictureLevels& levels) {
    // Fills whole lines, padding included, so the width does not matter. This relies on planes of
    // one byte per sample and chroma with half the rows.
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? picture->height : picture->height / 2;
        const int level = plane == 0 ? levels.y : plane == 1 ? levels.cb : levels.cr;
        for (int y = 0; y < rows; ++y) std::memset(picture->data[plane] + y * picture->linesize[plane], level, picture->linesize[plane]);
    }
}

// Draws the pattern that ReadQuadrantPattern reads back; `number` lives on only in the grey of the
// last quadrant.
void FillQuadrants(AVFrame* picture, int64_t number) {
    const int grey = TestPatternGrey(number);
    const YuvColour colours[4] = {YuvOf(kPatternRed), YuvOf(kPatternGreen), YuvOf(kPatternBlue),
                                  YuvOf(TestPatternColour{grey, grey, grey})};
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        const int width = picture->width >> shift;
        const int height = picture->height >> shift;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = picture->data[plane] + static_cast<ptrdiff_t>(y) * picture->linesize[plane];
            for (int x = 0; x < width; ++x) {
                // The index is 0 or 2 for top or bottom plus 0 or 1 for left or right. In a 64x48
                // picture luma (40, 10) gives 1, green; its chroma sample (20, 5) gives 1 too, as
                // the halves are taken from the plane's own size.
                const YuvColour& colour = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
                row[x] = static_cast<uint8_t>(plane == 0 ? colour.y : plane == 1 ? colour.u : colour.v);
            }
        }
    }
}

// Called once all fields of the codec context are set, since an encoder takes its settings when it
// is opened. Send later needs the stream stored here for its index and time base.
bool MediaWriter::OpenEncoder(EncodedStream* encoded, std::string* error) {
    return OpenEncodedStream(output.get(), encoded->codec.get(), nullptr, &encoded->stream, error);
}

bool MediaWriter::OpenAudio(const MediaRecipe& recipe, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.audioEncoder.c_str());
    if (encoder == nullptr) {
        *error = "no encoder " + recipe.audioEncoder;
        return false;
    }
    audio.codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* codec = audio.codec.get();
    codec->sample_rate = recipe.sampleRate;
    codec->time_base = AVRational{1, recipe.sampleRate};
    av_channel_layout_default(&codec->ch_layout, recipe.channels);
    // An unknown name becomes AV_SAMPLE_FMT_NONE rather than the encoder's default.
    codec->sample_fmt = recipe.sampleFormat.empty() ? encoder->sample_fmts[0] : av_get_sample_fmt(recipe.sampleFormat.c_str());
    // FLAC gets its samples in 32-bit containers of which 24 bits count, matching the scale in
    // StoreSample.
    if (codec->sample_fmt == AV_SAMPLE_FMT_S32 && encoder->id == AV_CODEC_ID_FLAC) codec->bits_per_raw_sample = 24;
    codec->thread_count = 1;
    if (!OpenEncoder(&audio, error)) return false;
    // Known only after the encoder is open. PCM encoders report 0, as they take any size;
    // EncodeAudioFrame must use the same 1024 then, because totalFrames is a multiple of it.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    const auto wanted = static_cast<int64_t>(std::ceil(recipe.seconds * recipe.sampleRate));
    // Rounded up to whole encoder frames so that the last one is full too: one second at 44100 Hz
    // in frames of 1024 becomes 44 * 1024 = 45056 samples, slightly longer than asked.
    audio.totalFrames = (wanted + frameSize - 1) / frameSize * frameSize;
    timing.startFrames = std::llround(recipe.audioStartSeconds * recipe.sampleRate);
    timing.gapAfterFrames = std::llround(recipe.audioGapAfterSeconds * recipe.sampleRate);
    timing.gapFrames = std::llround(recipe.audioGapSeconds * recipe.sampleRate);
    timing.sampleRate = recipe.sampleRate;
    timing.inPictures = recipe.gapInPictures;
    syncMarks = recipe.syncMarks;
    return true;
}

bool MediaWriter::OpenVideo(const MediaRecipe& recipe, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe.videoEncoder.c_str());
    if (encoder == nullptr) {
        *error = "no encoder " + recipe.videoEncoder;
        return false;
    }
    video.codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* codec = video.codec.get();
    codec->width = recipe.videoWidth;
    codec->height = recipe.videoHeight;
    codec->pix_fmt = av_get_pix_fmt(recipe.videoPixelFormat.c_str());
    // Kept as int because the lookups return a negative number for an unknown name, which has to
    // be tested before the cast to the enum. An empty name means unspecified and passes the test.
    const int range = recipe.videoRange.empty() ? AVCOL_RANGE_UNSPECIFIED : av_color_range_from_name(recipe.videoRange.c_str());
    const int matrix = recipe.videoMatrix.empty() ? AVCOL_SPC_UNSPECIFIED : av_color_space_from_name(recipe.videoMatrix.c_str());
    if (codec->pix_fmt == AV_PIX_FMT_NONE || range < 0 || matrix < 0) {
        *error = "unknown pixel format, range or matrix";
        return false;
    }
    codec->color_range = static_cast<AVColorRange>(range);
    codec->colorspace = static_cast<AVColorSpace>(matrix);
    // One tick is one picture, so a picture's time stamp is its number. The rate of 10 is also
    // written into AudioTiming, the sync marks and the interleaving in Write, and must change in
    // all of them together.
    codec->time_base = AVRational{1, 10};
    codec->framerate = AVRational{10, 1};
    // A key picture at least once a second.
    codec->gop_size = 10;
    codec->thread_count = 1;
    if (encoder->id == AV_CODEC_ID_H264) {
        // These are private options of the encoder. The results are ignored, so an H.264 encoder
        // without them keeps its own defaults. With zerolatency x264 holds back no pictures for
        // lookahead or reordering.
        av_opt_set(codec->priv_data, "preset", "ultrafast", 0);
        av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
    }
    const double seconds = recipe.videoSeconds > 0.0 ? recipe.videoSeconds : recipe.seconds;
    // A part of a picture counts as a whole one: 1.25 s gives 13 pictures.
    video.totalFrames = static_cast<int64_t>(std::ceil(seconds * 10));
    quadrants = recipe.videoQuadrants;
    solid = recipe.videoSolid;
    levels = recipe.videoLevels;
    // Set here as well as in OpenAudio, so the marks also work in a file with pictures alone.
    syncMarks = recipe.syncMarks;
    return OpenEncoder(&video, error);
}

// Encodes a 16x16 PNG with an encoder of its own that ends with this call; the packet and the
// copied stream parameters outlive it. Has to run before the header is written.
bool MediaWriter::AddCoverArt(std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (encoder == nullptr) {
        *error = "no PNG encoder";
        return false;
    }
    CodecContext codec(avcodec_alloc_context3(encoder));
    codec->width = 16;
    codec->height = 16;
    codec->pix_fmt = AV_PIX_FMT_RGB24;
    codec->time_base = AVRational{1, 1};
    int result = avcodec_open2(codec.get(), nullptr, nullptr);
    if (result < 0) {
        *error = ErrorText("avcodec_open2 png", result);
        return false;
    }
    av_frame_unref(frame.get());
    frame->format = codec->pix_fmt;
    frame->width = 16;
    frame->height = 16;
    av_frame_get_buffer(frame.get(), 0);
    // 48 bytes are 16 pixels of three channels, so each row is one grey, from 0 in row 0 to 240 in
    // row 15.
    for (int y = 0; y < 16; ++y) std::memset(frame->data[0] + y * frame->linesize[0], y * 16, 48);
    avcodec_send_frame(codec.get(), frame.get());
    // The flush makes the encoder hand out its single packet now, even if it would otherwise wait
    // for more input.
    avcodec_send_frame(codec.get(), nullptr);
    if ((result = avcodec_receive_packet(codec.get(), coverPicture.get())) < 0) {
        *error = ErrorText("png encode", result);
        return false;
    }
    coverArt = avformat_new_stream(output.get(), nullptr);
    avcodec_parameters_from_context(coverArt->codecpar, codec.get());
    // Marks the stream as a cover, so that players do not take it for a film of one picture.
    coverArt->disposition = AV_DISPOSITION_ATTACHED_PIC;
    return true;
}

// Called between the header and the first sound or picture. The packet gets its stream index here,
// as the encoder knows nothing of streams.
bool MediaWriter::WriteCoverArt(std::string* error) {
    coverPicture->stream_index = coverArt->index;
    coverPicture->flags |= AV_PKT_FLAG_KEY;
    const int result = av_interleaved_write_frame(output.get(), coverPicture.get());
    if (result < 0) *error = ErrorText("write cover art", result);
    return result >= 0;
}

// Encodes one frame and muxes every packet that is ready, which may be none or several. A null
// `input` flushes the encoder, after which it accepts no more frames.
bool MediaWriter::Send(EncodedStream* encoded, AVFrame* input, std::string* error) {
    int result = avcodec_send_frame(encoded->codec.get(), input);
    if (result < 0) {
        *error = ErrorText("avcodec_send_frame", result);
        return false;
    }
    while ((result = avcodec_receive_packet(encoded->codec.get(), packet.get())) >= 0) {
        // The encoder leaves picture durations unset, and the muxer would then give the last
        // picture none and cut it from the stream's length.
        if (encoded == &video && packet->duration == 0) packet->duration = 1;
        // The muxer may have chosen another time base while writing the header, so it is read from
        // the stream here. Picture 3 in tenths of a second becomes 300 in a stream that counts
        // milliseconds.
        av_packet_rescale_ts(packet.get(), encoded->codec->time_base, encoded->stream->time_base);
        packet->stream_index = encoded->stream->index;
        result = av_interleaved_write_frame(output.get(), packet.get());
        if (result < 0) {
            *error = ErrorText("av_interleaved_write_frame", result);
            return false;
        }
    }
    // EAGAIN means the encoder wants another frame and EOF that the flush is complete; both are
    // the normal end of the loop.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

// The test signal follows `frame` and so runs on unbroken across a gap, while the clicks follow
// `pts` and stay on the whole seconds of the time stamps.
double MediaWriter::AudioValue(int64_t frame, int64_t pts, int channel, int sampleRate) const {
    if (!syncMarks) return TestSignalValue(frame, channel, sampleRate);
    // At 48000 Hz a click is 240 samples long, so stamps 96000 to 96239 sound and 96240 is silent
    // again.
    const int64_t sinceSecond = pts % sampleRate;
    return sinceSecond < std::llround(kClickSeconds * sampleRate) ? kClickLevel : 0.0;
}

bool MediaWriter::EncodeAudioFrame(std::string* error) {
    AVCodecContext* codec = audio.codec.get();
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    // Drops the buffer of the previous use. The format, channel layout and sample count must be
    // set before av_frame_get_buffer, which sizes the new buffer from them.
    av_frame_unref(frame.get());
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    frame->nb_samples = frameSize;
    // A gap begins with a whole packet: the samples of one follow on from its time.
    frame->pts = timing.PtsOf(audio.nextPts);
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "av_frame_get_buffer failed";
        return false;
    }
    const int channels = codec->ch_layout.nb_channels;
    const int bytes = av_get_bytes_per_sample(codec->sample_fmt);
    const bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
    for (int i = 0; i < frameSize; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Planar formats have one buffer per channel, packed ones a single buffer with the
            // channels in turn: in 16-bit stereo, sample 3 of channel 1 lies at byte (3 * 2 + 1) *
            // 2 = 14.
            uint8_t* target = planar ? frame->extended_data[c] + i * bytes : frame->extended_data[0] + (i * channels + c) * bytes;
            StoreSample(codec->sample_fmt, AudioValue(audio.nextPts + i, frame->pts + i, c, codec->sample_rate), target);
        }
    }
    audio.nextPts += frameSize;
    return Send(&audio, frame.get(), error);
}

// Fills and sends the next picture. Several picture settings may be on at once; the sync marks
// win, then the quadrants, then the solid colour, and the stripes are what is left.
bool MediaWriter::EncodeVideoFrame(std::string* error) {
    AVCodecContext* codec = video.codec.get();
    av_frame_unref(frame.get());
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    frame->pts = timing.PicturePtsOf(video.nextPts);
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "av_frame_get_buffer failed";
        return false;
    }
    if (syncMarks) {
        // White (full-range luma in a limited-range stream) at whole seconds, else black.
        const bool white = timing.PicturePtsOf(video.nextPts) % 10 == 0;
        FillSolid(frame.get(), PictureLevels{white ? 235 : 16, 128, 128});
    } else if (quadrants) {
        // Takes the plain count rather than the time stamp, so the numbers in the grey run on
        // without a hole where the times jump.
        FillQuadrants(frame.get(), video.nextPts);
    } else if (solid) {
        FillSolid(frame.get(), levels);
    } else {
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane == 0 ? codec->height : codec->height / 2;
            for (int y = 0; y < rows; ++y) {
                // The level grows by 4 a row and 16 a picture and wraps at 256, so the stripes
                // move up four rows each time: luma row 10 of picture 2 and row 6 of picture 3 are
                // both 72. The planes are offset by 64 to give changing colours.
                std::memset(frame->data[plane] + y * frame->linesize[plane], static_cast<int>((y * 4 + video.nextPts * 16 + plane * 64) & 0xFF), frame->linesize[plane]);
            }
        }
    }
    ++video.nextPts;
    return Send(&video, frame.get(), error);
}

// Overwrites the Duration element of a Matroska file's segment information (an 8-byte
// big-endian float in milliseconds, as the muxer writes it).
bool StateDuration(const std::string& path, double seconds, std::string* error) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    // The id 0x4489 followed by 0x88, a one-byte size of 8. The first match in the file is taken,
    // and the value begins three bytes after it.
    const uint8_t element[] = {0x44, 0x89, 0x88};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(element), std::end(element));
    if (found == bytes.end()) {
        *error = "no duration element in " + path;
        return false;
    }
    uint64_t bits = 0;
    const double milliseconds = seconds * 1000.0;
    std::memcpy(&bits, &milliseconds, sizeof bits);
    // The highest byte goes first: 2 s is 2000.0, whose bits 0x409F400000000000 are stored as 40
    // 9F 40 and five zeros. The length stays the same, so nothing else in the file moves.
    for (int i = 0; i < 8; ++i) found[3 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    return WriteBytes(path, bytes);
}

// An EBML element of a Matroska file: its id (with its length marker) and where its body
// lies.
struct Element {
    uint32_t id = 0;
    size_t body = 0;
    // Cut to what the file holds, so body + size never passes its end.
    size_t size = 0;
};

// A variable-length EBML number at `at`: its value (without the length marker, unless
// `keepMarker`) and its length; false past the end.
bool ReadVint(const std::vector<uint8_t>& bytes, size_t at, bool keepMarker, uint64_t* value, size_t* length) {
    // A zero first byte has no marker bit, and the search for the marker below would find none.
    if (at >= bytes.size() || bytes[at] == 0) return false;
    // The number of zero bits before the marker tells how many bytes follow. 0x40 0x02 has one, so
    // two bytes are read: the value is 2, or 0x4002 with the marker kept.
    size_t count = 1;
    while (!(bytes[at] & (0x80 >> (count - 1)))) ++count;
    if (at + count > bytes.size()) return false;
    *value = keepMarker ? bytes[at] : bytes[at] & ((0x80u >> (count - 1)) - 1);
    for (size_t i = 1; i < count; ++i) *value = (*value << 8) | bytes[at + i];
    *length = count;
    return true;
}

bool ReadElement(const std::vector<uint8_t>& bytes, size_t at, Element* element) {
    uint64_t id = 0;
    uint64_t size = 0;
    size_t idLength = 0;
    size_t sizeLength = 0;
    // The id keeps its marker, so it can be compared with the ids as Matroska writes them; the
    // size must lose it to be a number.
    if (!ReadVint(bytes, at, true, &id, &idLength) || !ReadVint(bytes, at + idLength, false, &size, &sizeLength)) return false;
    element->id = static_cast<uint32_t>(id);
    element->body = at + idLength + sizeLength;
    // A size beyond the file, such as the eight-byte pattern of ones that stands for an unknown
    // length, is taken to run to the end of the file.
    element->size = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - element->body));
    return true;
}

// Stamps every cluster of the Matroska file that starts at or after `afterSeconds` that much
// earlier: its Timestamp element (a big-endian count of milliseconds) is rewritten in place.
bool MoveClustersBack(const std::string& path, double afterSeconds, double seconds, std::string* error) {
    constexpr uint32_t kSegment = 0x18538067;
    constexpr uint32_t kCluster = 0x1F43B675;
    constexpr uint32_t kTimestamp = 0xE7;
    std::vector<uint8_t> bytes = ReadBytes(path);
    Element header;
    Element segment;
    // A Matroska file begins with the EBML header element, and the segment that holds everything
    // else is expected right behind it.
    if (!ReadElement(bytes, 0, &header) || !ReadElement(bytes, header.body + header.size, &segment) || segment.id != kSegment) {
        *error = "no Matroska segment in " + path;
        return false;
    }
    const auto after = static_cast<uint64_t>(std::llround(afterSeconds * 1000));
    const auto back = static_cast<uint64_t>(std::llround(seconds * 1000));
    int moved = 0;
    Element child;
    // Steps from child to child of the segment by their sizes, without searching, so media data
    // that happens to look like an id is not mistaken for one.
    for (size_t at = segment.body; at < bytes.size() && ReadElement(bytes, at, &child); at = child.body + child.size) {
        if (child.id != kCluster) continue;
        Element field;
        for (size_t in = child.body; in < child.body + child.size && ReadElement(bytes, in, &field); in = field.body + field.size) {
            if (field.id != kTimestamp) continue;
            uint64_t time = 0;
            for (size_t i = 0; i < field.size; ++i) time = (time << 8) | bytes[field.body + i];
            // The cluster's time has been found and is too early, so the rest of its blocks need
            // no look.
            if (time < after) break;
            // Stops at zero instead of wrapping round: moving back by 2500, a cluster at 3000 goes
            // to 500 and one at 2000 to 0.
            time -= std::min(time, back);
            // Written from the last byte backwards in the field's old length. The new time is not
            // larger than the old one, so it fits, and leading bytes become zero.
            for (size_t i = 0; i < field.size; ++i) bytes[field.body + field.size - 1 - i] = static_cast<uint8_t>(time >> (8 * i));
            ++moved;
            break;
        }
    }
    // Without this a recipe whose time lies past the last cluster would yield an unchanged file
    // and a test that checks nothing.
    if (moved == 0) {
        *error = "no cluster after " + std::to_string(afterSeconds) + " s in " + path;
        return false;
    }
    return WriteBytes(path, bytes);
}

// The order of the steps is fixed: streams and tags before the header, packets after it, both
// encoders flushed before the trailer, and the patches last. A failure returns at once with the
// reason from the step that failed.
bool MediaWriter::Write(const std::string& path, const MediaRecipe& recipe, std::string* error) {
    AVFormatContext* raw = nullptr;
    int result = avformat_alloc_output_context2(&raw, nullptr, recipe.container.c_str(), path.c_str());
    if (result < 0) {
        *error = ErrorText("avformat_alloc_output_context2", result);
        return false;
    }
    // Owned from here on, so every early return below releases it.
    output.reset(raw);
    for (const auto& [key, value] : recipe.tags) av_dict_set(&output->metadata, key.c_str(), value.c_str(), 0);
    if (!recipe.audioEncoder.empty() && !OpenAudio(recipe, error)) return false;
    // The audio stream exists once OpenAudio has succeeded, so these tags need an audio encoder in
    // the recipe.
    for (const auto& [key, value] : recipe.audioTags) av_dict_set(&audio.stream->metadata, key.c_str(), value.c_str(), 0);
    if (recipe.withVideo && !OpenVideo(recipe, error)) return false;
    if (recipe.withCoverArt && !AddCoverArt(error)) return false;
    // Some formats do their own input and output and must not be given an open file.
    if (!(output->oformat->flags & AVFMT_NOFILE) && (result = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        *error = ErrorText("avio_open", result);
        return false;
    }
    AVDictionary* options = nullptr;
    // The stated duration and cluster times are patched in afterwards, which a checksum over
    // them would refuse.
    if (recipe.statedSeconds > 0.0 || recipe.clustersBackSeconds > 0.0) av_dict_set(&options, "write_crc32", "0", 0);
    // The limit is in milliseconds. Clusters of a second give MoveClustersBack fine enough steps
    // to choose from.
    if (recipe.clustersBackSeconds > 0.0) av_dict_set(&options, "cluster_time_limit", "1000", 0);
    if (recipe.indexFirst) av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(output.get(), &options);
    // The header call leaves the options it did not use in the dictionary, so it is freed whether
    // the call succeeded or not.
    av_dict_free(&options);
    if (result < 0) {
        *error = ErrorText("avformat_write_header", result);
        return false;
    }
    if (coverArt != nullptr && !WriteCoverArt(error)) return false;
    // Audio and pictures in time order, so the muxer interleaves them without a long wait.
    for (;;) {
        const bool audioLeft = audio.codec && audio.nextPts < audio.totalFrames;
        const bool videoLeft = video.codec && video.nextPts < video.totalFrames;
        if (!audioLeft && !videoLeft) break;
        // Compares picture time / 10 with audio time / sample rate, multiplied out. At 44100 Hz
        // picture 3 goes before audio at 13312 (132300 < 133120). On a tie the audio goes first.
        const bool videoFirst =
            videoLeft && (!audioLeft || timing.PicturePtsOf(video.nextPts) * audio.codec->sample_rate < timing.PtsOf(audio.nextPts) * 10);
        if (!(videoFirst ? EncodeVideoFrame(error) : EncodeAudioFrame(error))) return false;
    }
    // Encoders may still hold packets for frames already sent; without the flush the end of the
    // stream would be missing.
    if (audio.codec && !Send(&audio, nullptr, error)) return false;
    if (video.codec && !Send(&video, nullptr, error)) return false;
    if ((result = av_write_trailer(output.get())) < 0) {
        *error = ErrorText("av_write_trailer", result);
        return false;
    }
    // The output is let go before the patches below read the file back and rewrite it.
    output.reset();
    if (recipe.clustersBackSeconds > 0.0 && !MoveClustersBack(path, recipe.clustersBackAfterSeconds, recipe.clustersBackSeconds, error)) {
        return false;
    }
    // Both patches keep the file's length and touch different elements, so a recipe may ask for
    // both.
    return recipe.statedSeconds <= 0.0 || StateDuration(path, recipe.statedSeconds, error);
}

// Copies one decoded frame into `target` as interleaved samples of its packed format.
void AppendInterleaved(const AVFrame& decoded, int bytes, std::vector<uint8_t>* target) {
    const int channels = decoded.ch_layout.nb_channels;
    // Counted from the samples, not from the frame's line size, which may include padding.
    const size_t frameBytes = static_cast<size_t>(decoded.nb_samples) * channels * bytes;
    const size_t start = target->size();
    target->resize(start + frameBytes);
    uint8_t* out = target->data() + start;
    // Packed samples already lie interleaved in the first buffer and are copied in one go; planar
    // ones are gathered channel by channel below.
    if (!av_sample_fmt_is_planar(static_cast<AVSampleFormat>(decoded.format))) {
        std::memcpy(out, decoded.extended_data[0], frameBytes);
        return;
    }
    for (int i = 0; i < decoded.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            std::memcpy(out + (static_cast<size_t>(i) * channels + c) * bytes, decoded.extended_data[c] + static_cast<size_t>(i) * bytes, bytes);
        }
    }
}

}  // namespace

// Picture 0 gives 30, picture 19 gives 220 and picture 20 is back at 30.
int TestPatternGrey(int64_t picture) { return 30 + static_cast<int>(picture % 20) * 10; }

// Each grey owns the ten levels from 5 below to 4 above it: 25 to 34 are picture 0 and 35 to 44
// picture 1, so small coding errors do no harm. Brighter levels are not capped: 255 gives 23.
int TestPatternPictureOfGrey(int level) { return level < 25 ? -1 : (level - 25) / 10; }

namespace {

// Compares the three colour channels and ignores alpha.
bool Near(uint32_t pixel, const TestPatternColour& colour) {
    const int red = static_cast<int>((pixel >> 16) & 0xFF);
    const int green = static_cast<int>((pixel >> 8) & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return std::abs(red - colour.red) <= 40 && std::abs(green - colour.green) <= 40 && std::abs(blue - colour.blue) <= 40;
}

}  // namespace

PatternReading ReadQuadrantPattern(const std::function<uint32_t(int x, int y)>& pixel, int left, int top, int width, int height) {
    // For a 64x48 picture at the origin the four points are (16, 12), (48, 12), (16, 36) and (48,
    // 36), as far from the quadrant edges as possible, where the colours may run into each other.
    const int leftX = left + width / 4;
    const int rightX = left + width * 3 / 4;
    const int topY = top + height / 4;
    const int bottomY = top + height * 3 / 4;
    PatternReading reading;
    reading.coloursInPlace = Near(pixel(leftX, topY), kPatternRed) && Near(pixel(rightX, topY), kPatternGreen) &&
                             Near(pixel(leftX, bottomY), kPatternBlue);
    const uint32_t grey = pixel(rightX, bottomY);
    // Green stands in for the level, and the other two channels must then be near it. Pure blue
    // gives level 0, fails on its blue channel and leaves the picture number at -1.
    const int level = static_cast<int>((grey >> 8) & 0xFF);
    if (Near(grey, TestPatternColour{level, level, level})) reading.picture = TestPatternPictureOfGrey(level);
    return reading;
}

MediaRecipe AudioRecipe(const std::string& container, const std::string& encoder, const std::string& sampleFormat,
                        int sampleRate, int channels, double seconds) {
    MediaRecipe recipe;
    recipe.container = container;
    recipe.audioEncoder = encoder;
    recipe.sampleFormat = sampleFormat;
    recipe.sampleRate = sampleRate;
    recipe.channels = channels;
    recipe.seconds = seconds;
    return recipe;
}

bool EncoderAvailable(const std::string& name) { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }

bool WriteTestMedia(const std::string& path, const MediaRecipe& recipe, std::string* error) {
    MediaWriter writer;
    return writer.Write(path, recipe, error);
}

// Feeds the packets of one stream to a single-threaded decoder and appends each decoded frame to
// audio->bytes. The format fields are set before the first frame, and the loop holds every frame
// to them.
bool DecodeReferenceAudio(const std::string& path, DecodedAudio* audio, std::string* error) {
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        *error = ErrorText("avformat_open_input", result);
        return false;
    }
    InputContext input(raw);
    if ((result = avformat_find_stream_info(input.get(), nullptr)) < 0) {
        *error = ErrorText("avformat_find_stream_info", result);
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0) {
        *error = ErrorText("av_find_best_stream", index);
        return false;
    }
    CodecContext codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), input->streams[index]->codecpar);
    codec->thread_count = 1;
    if ((result = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
        *error = ErrorText("avcodec_open2", result);
        return false;
    }
    const AVSampleFormat packed = av_get_packed_sample_fmt(codec->sample_fmt);
    if (packed != AV_SAMPLE_FMT_U8 && packed != AV_SAMPLE_FMT_S16 && packed != AV_SAMPLE_FMT_S32 && packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_DBL) {
        *error = "decoder format is not one of the five";
        return false;
    }
    audio->sampleFormat = av_get_sample_fmt_name(packed);
    audio->bytesPerSample = av_get_bytes_per_sample(packed);
    audio->sampleRate = codec->sample_rate;
    audio->channels = codec->ch_layout.nb_channels;
    // The caller may pass in the result of an earlier decode; the samples below are appended.
    audio->bytes.clear();
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    bool draining = false;
    // Each round gives the decoder at most one packet and then takes every frame it has ready, so
    // its queue is empty before the next packet arrives.
    while (true) {
        if (!draining) {
            result = av_read_frame(input.get(), packet.get());
            if (result < 0) {
                draining = true;
                // The empty packet tells the decoder that no more input comes. It is sent once;
                // `draining` keeps later rounds from reading or sending again.
                avcodec_send_packet(codec.get(), nullptr);
            } else {
                if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
                // Packets of other streams are skipped but still hold a reference from
                // av_read_frame, so all are released here.
                av_packet_unref(packet.get());
            }
        }
        while ((result = avcodec_receive_frame(codec.get(), frame.get())) >= 0) {
            // Samples of another size or channel count appended to the same bytes would make the
            // result unreadable, so such a stream is refused.
            if (frame->format != codec->sample_fmt || frame->ch_layout.nb_channels != audio->channels) {
                *error = "the decoded format changed";
                return false;
            }
            AppendInterleaved(*frame, audio->bytesPerSample, &audio->bytes);
            av_frame_unref(frame.get());
        }
        // Reached after the flush, when the last delayed frames are out. EAGAIN instead leads to
        // another round with the next packet.
        if (result == AVERROR_EOF) return true;
    }
}

ScratchDirectory::ScratchDirectory() {
    // An empty TMPDIR counts as unset; otherwise the directory would land in the root of the file
    // system.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lumora-test-XXXXXX";
    // mkdtemp replaces the six X in place, so `pattern` then holds the real name. If it fails,
    // `path` stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, which a destructor
    // must not let out.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// Replaces whatever the file held. If it cannot be opened the write does nothing and the stream's
// state gives false.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, which StateDuration and MoveClustersBack
// then report as a missing element.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
