/*
 * Encodes made-up pictures, tones and subtitles from a recipe and muxes them into one film, and
 * also writes subtitle files as plain text. For a film, FilmWriter opens every stream, writes the
 * header, then keeps asking NextTime for the earliest item left and writes it until the film's
 * length is reached; the picture and tone encoders are then flushed and the trailer is written.
 * Tracks of each kind are opened in the recipe's order, so one index finds a track's recipe entry,
 * its Output and its cursor. One frame and one packet are shared by all the writing steps, each of
 * which fills them afresh.
 */
#include "tests/support/film_media.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "tests/support/av_owners.h"

namespace {

constexpr int kPicturesPerSecond = 25;
// Subtitle times are counted in this base, both in the encoders and in the packets built by hand.
constexpr AVRational kMilliseconds{1, 1000};

// Empty texts leave their tag unset. The disposition is assigned whole, so flags set earlier are
// dropped. Has to run before the header is written, which is when the muxer takes these in.
void Tag(AVStream* stream, const std::string& language, const std::string& title, bool isDefault, bool isForced) {
    if (!language.empty()) av_dict_set(&stream->metadata, "language", language.c_str(), 0);
    if (!title.empty()) av_dict_set(&stream->metadata, "title", title.c_str(), 0);
    stream->disposition = (isDefault ? AV_DISPOSITION_DEFAULT : 0) | (isForced ? AV_DISPOSITION_FORCED : 0);
}

// One encoder and its stream, with the time of the next thing it writes.
struct Output {
    CodecContext codec;
    // Owned by the format context, not by this struct.
    AVStream* stream = nullptr;
    int64_t next = 0;  // in the codec's time base
};

// Good for one film: the Open methods append to the track lists and nothing empties them. They and
// AddFont must all come before the header, the Write methods for single items after it.
class FilmWriter {
public:
    bool Write(const std::string& path, const FilmRecipe& recipe, std::string* error);

private:
    bool Open(Output* output, const AVCodec* encoder, std::string* error);
    bool OpenVideo(std::string* error);
    bool OpenAudio(const ToneTrack& tone, std::string* error);
    bool OpenText(const TextSubtitleTrack& track, std::string* error);
    bool OpenBitmaps(const BitmapSubtitleTrack& track, std::string* error);
    bool AddFont(const AttachedFont& font, std::string* error);
    bool Send(Output* output, AVFrame* input, std::string* error);
    bool WritePicture(std::string* error);
    bool WriteTone(size_t track, std::string* error);
    bool WriteLine(size_t track, std::string* error);
    bool WriteBitmap(size_t track, std::string* error);
    bool WriteSubtitle(Output* output, const AVSubtitle& subtitle, double start, double stop, std::string* error);
    // The earliest time (seconds) among what is left to write, and what it is.
    double NextTime(int* kind, size_t* track) const;

    // Borrowed from Write's caller and read by nearly every step, so it has to outlive the call.
    const FilmRecipe* recipe = nullptr;
    OutputContext file;
    Output video;
    std::vector<Output> tones;
    std::vector<Output> texts;
    std::vector<Output> bitmaps;
    std::vector<size_t> lineAt;    // per text track, the next line
    std::vector<size_t> bitmapAt;  // per bitmap track, the next picture or clearing
    std::vector<bool> clearing;    // per bitmap track: a clearing comes next
    // Unreferenced before each use. An encoder that still needs an earlier frame holds its own
    // reference to the data.
    Frame frame{av_frame_alloc()};
    Packet packet{av_packet_alloc()};
};

// The codec's fields must be set before this call; afterwards output->stream is the stream that
// Tag and the packet writers use.
bool FilmWriter::Open(Output* output, const AVCodec* encoder, std::string* error) {
    return OpenEncodedStream(file.get(), output->codec.get(), encoder, &output->stream, error);
}

bool FilmWriter::OpenVideo(std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) {
        *error = "no libx264";
        return false;
    }
    video.codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* codec = video.codec.get();
    codec->width = recipe->width;
    codec->height = recipe->height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so video.next is simply the number of pictures sent.
    codec->time_base = AVRational{1, kPicturesPerSecond};
    codec->framerate = AVRational{kPicturesPerSecond, 1};
    // A key picture at least once a second, so a seek never has to decode more than a second of
    // pictures to reach its target.
    codec->gop_size = kPicturesPerSecond;
    codec->thread_count = 1;
    av_opt_set(codec->priv_data, "preset", "ultrafast", 0);
    // zerolatency turns off B-frames and lookahead, so each picture comes out as it goes in and
    // packets leave in display order.
    av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
    return Open(&video, encoder, error);
}

// A rate or channel count of 0 in the track takes the film's. The Output is built locally and
// joins `tones` only once it is open, which keeps the list in step with recipe->audio.
bool FilmWriter::OpenAudio(const ToneTrack& tone, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(recipe->audioEncoder.c_str());
    if (encoder == nullptr) {
        *error = "no encoder " + recipe->audioEncoder;
        return false;
    }
    Output output;
    output.codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* codec = output.codec.get();
    codec->sample_rate = tone.sampleRate > 0 ? tone.sampleRate : recipe->sampleRate;
    // One tick is one sample, so `next` is a sample count as well as a timestamp.
    codec->time_base = AVRational{1, codec->sample_rate};
    av_channel_layout_default(&codec->ch_layout, tone.channels > 0 ? tone.channels : recipe->channels);
    // Takes the first format the encoder lists. WriteTone stores int16_t samples, so this must be
    // a 16-bit format, packed or planar.
    codec->sample_fmt = encoder->sample_fmts[0];
    codec->thread_count = 1;
    if (!Open(&output, encoder, error)) return false;
    Tag(output.stream, tone.language, tone.title, tone.isDefault, false);
    tones.push_back(std::move(output));
    return true;
}

// Text encoders are fed ASS whatever format they write, so even a SubRip track needs an ASS header
// before it is opened.
bool FilmWriter::OpenText(const TextSubtitleTrack& track, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(track.encoder.c_str());
    if (encoder == nullptr) {
        *error = "no encoder " + track.encoder;
        return false;
    }
    Output output;
    output.codec.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* codec = output.codec.get();
    codec->time_base = kMilliseconds;
    const std::string header = track.header.empty() ? PlainAssHeader() : track.header;
    // Allocated with FFmpeg's own allocator because the codec context takes the array over and
    // frees it. The extra byte keeps the text zero-terminated and is not counted in the size
    // below.
    codec->subtitle_header = static_cast<uint8_t*>(av_mallocz(header.size() + 1));
    std::memcpy(codec->subtitle_header, header.data(), header.size());
    codec->subtitle_header_size = static_cast<int>(header.size());
    if (!Open(&output, encoder, error)) return false;
    Tag(output.stream, track.language, track.title, track.isDefault, track.isForced);
    texts.push_back(std::move(output));
    lineAt.push_back(0);
    return true;
}

// The codec's width and height are the canvas that each picture's x and y are measured on, not the
// film's picture size.
bool FilmWriter::OpenBitmaps(const BitmapSubtitleTrack& track, std::string* error) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_DVB_SUBTITLE);
    if (encoder == nullptr) {
        *error = "no DVB subtitle encoder";
        return false;
    }
    Output output;
    output.codec.reset(avcodec_alloc_context3(encoder));
    output.codec->time_base = kMilliseconds;
    output.codec->width = track.canvasWidth;
    output.codec->height = track.canvasHeight;
    if (!Open(&output, encoder, error)) return false;
    Tag(output.stream, track.language, "", track.isDefault, false);
    bitmaps.push_back(std::move(output));
    bitmapAt.push_back(0);
    // Each track begins by showing a picture; WriteBitmap flips this at every call.
    clearing.push_back(false);
    return true;
}

// An attachment has no packets: the font travels as the stream's extradata, which the muxer writes
// with the header. It is marked as TrueType whatever the data holds.
bool FilmWriter::AddFont(const AttachedFont& font, std::string* error) {
    AVStream* stream = avformat_new_stream(file.get(), nullptr);
    if (stream == nullptr) {
        *error = "avformat_new_stream failed";
        return false;
    }
    stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    stream->codecpar->codec_id = AV_CODEC_ID_TTF;
    // FFmpeg wants zeroed padding behind extradata, so it is allocated but left out of
    // extradata_size. The stream's parameters own the memory from here.
    stream->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(font.data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(stream->codecpar->extradata, font.data.data(), font.data.size());
    stream->codecpar->extradata_size = static_cast<int>(font.data.size());
    // Matroska takes the attachment's name and type from these two tags.
    av_dict_set(&stream->metadata, "filename", font.fileName.c_str(), 0);
    av_dict_set(&stream->metadata, "mimetype", "application/x-truetype-font", 0);
    return true;
}

// Gives the encoder one frame, then writes every packet it has ready, which may be none or
// several. A null input starts the flush: the encoder hands out what it held back and takes no
// more frames after that.
bool FilmWriter::Send(Output* output, AVFrame* input, std::string* error) {
    int result = avcodec_send_frame(output->codec.get(), input);
    if (result < 0) {
        *error = ErrorText("avcodec_send_frame", result);
        return false;
    }
    while ((result = avcodec_receive_packet(output->codec.get(), packet.get())) >= 0) {
        // Without a duration, a picture gets one tick, which is 40 ms at 25 a second.
        if (packet->duration == 0 && output == &video) packet->duration = 1;
        // The muxer may have picked another time base when the header was written: picture 25 at
        // 1/25 becomes 1000 in a stream that counts milliseconds.
        av_packet_rescale_ts(packet.get(), output->codec->time_base, output->stream->time_base);
        packet->stream_index = output->stream->index;
        // Takes over the packet's data and leaves the packet blank, so the next receive can reuse
        // it.
        if ((result = av_interleaved_write_frame(file.get(), packet.get())) < 0) {
            *error = ErrorText("av_interleaved_write_frame", result);
            return false;
        }
    }
    // EAGAIN is the normal end, the encoder waiting for more input; EOF is the end of a flush.
    // Other codes are failures.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool FilmWriter::WritePicture(std::string* error) {
    AVCodecContext* codec = video.codec.get();
    // Drops the last picture's buffer and resets the fields, so av_frame_get_buffer below
    // allocates a new one instead of overwriting data the encoder may still be using.
    av_frame_unref(frame.get());
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    frame->pts = video.next++;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "av_frame_get_buffer failed";
        return false;
    }
    const int levels[3] = {recipe->levels.y, recipe->levels.cb, recipe->levels.cr};
    // 4:2:0 chroma planes have half the rows: at 320x240, 240 rows of luma and 120 each of Cb and
    // Cr.
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? codec->height : codec->height / 2;
        // Fills the whole line, padding included, which spares working out each plane's width.
        for (int y = 0; y < rows; ++y) std::memset(frame->data[plane] + y * frame->linesize[plane], levels[plane], frame->linesize[plane]);
    }
    return Send(&video, frame.get(), error);
}

// Writes one whole encoder frame, even when it runs past the film's end. Four seconds at 48000 Hz
// in frames of 1024 take 188 frames, or 192512 samples, 512 more than asked for.
bool FilmWriter::WriteTone(size_t track, std::string* error) {
    Output& output = tones[track];
    AVCodecContext* codec = output.codec.get();
    // PCM encoders report 0, meaning that any number of samples will do; others, such as FLAC,
    // name the size they want.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    av_frame_unref(frame.get());
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    frame->nb_samples = frameSize;
    frame->pts = output.next;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        *error = "av_frame_get_buffer failed";
        return false;
    }
    const ToneTrack& tone = recipe->audio[track];
    const int channels = codec->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(codec->sample_fmt);
    for (int i = 0; i < frameSize; ++i) {
        // The phase comes from the sample's number in the whole stream, so frames join without a
        // step. At 300 Hz and 48000 a second the period is 160 samples: sample 0 is 8192 at level
        // 0.25, sample 80 is -8192.
        const double phase = 2.0 * M_PI * tone.frequency * static_cast<double>(output.next + i) / codec->sample_rate;
        const auto value = static_cast<int16_t>(std::lrint(tone.level * std::cos(phase) * 32767.0));
        for (int c = 0; c < channels; ++c) {
            // Planar formats keep one array per channel; packed ones interleave in the first, so
            // sample 5 of the second stereo channel is at index 11.
            auto* target = reinterpret_cast<int16_t*>(planar ? frame->extended_data[c] : frame->extended_data[0]);
            target[planar ? i : i * channels + c] = value;
        }
    }
    // Moved on only now, since the timestamp and the phases above count from the frame's first
    // sample.
    output.next += frameSize;
    return Send(&output, frame.get(), error);
}

// Subtitles go through the older encoding call, which fills a plain buffer and gives back its
// size, so the packet and its times are made here by hand. `start` and `stop` are in seconds.
bool FilmWriter::WriteSubtitle(Output* output, const AVSubtitle& subtitle, double start, double stop, std::string* error) {
    // The encoder cannot grow the buffer and fails if it is too small, hence a generous megabyte.
    std::vector<uint8_t> buffer(1 << 20);
    const int size = avcodec_encode_subtitle(output->codec.get(), buffer.data(), static_cast<int>(buffer.size()), &subtitle);
    if (size < 0) {
        *error = ErrorText("avcodec_encode_subtitle", size);
        return false;
    }
    av_packet_unref(packet.get());
    if (av_new_packet(packet.get(), size) < 0) return false;
    std::memcpy(packet->data, buffer.data(), static_cast<size_t>(size));
    // Milliseconds first, then the stream's own base below: 1.5 s is 1500 before rescaling.
    packet->pts = std::llround(start * 1000.0);
    packet->dts = packet->pts;
    packet->duration = std::llround((stop - start) * 1000.0);
    // Marked as a key packet because each subtitle can be decoded without the ones before it.
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet.get(), kMilliseconds, output->stream->time_base);
    packet->stream_index = output->stream->index;
    const int result = av_interleaved_write_frame(file.get(), packet.get());
    if (result < 0) *error = ErrorText("av_interleaved_write_frame subtitle", result);
    return result >= 0;
}

bool FilmWriter::WriteLine(size_t track, std::string* error) {
    // The cursor moves on here, so below it already counts from 1: the first line's event begins
    // "1,0,Default".
    const SubtitleLine& line = recipe->text[track].lines[lineAt[track]++];
    // FFmpeg's ASS event form: read order, layer, style, name, three margins, effect, text. It has
    // no times; those go in the packet.
    std::string event = std::to_string(lineAt[track]) + ",0,Default,,0,0,0,," + line.text;
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_ASS;
    // Points into `event`, which has to live until WriteSubtitle returns.
    rect.ass = event.data();
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    // Counted in milliseconds from pts, while pts is in microseconds: a line from 1.5 to 2.0 s has
    // 500 and 1500000.
    subtitle.end_display_time = static_cast<uint32_t>(std::llround((line.stop - line.start) * 1000.0));
    subtitle.pts = std::llround(line.start * AV_TIME_BASE);
    return WriteSubtitle(&texts[track], subtitle, line.start, line.stop, error);
}

// Each picture is one display set; the set after it clears the screen at its stop.
bool FilmWriter::WriteBitmap(size_t track, std::string* error) {
    // A picture from 1 to 2 s takes two calls: the first shows it at 1 and sets `clearing`, the
    // second sends an empty set at 2 and moves to the next picture.
    const SubtitlePicture& picture = recipe->bitmaps[track].pictures[bitmapAt[track]];
    AVSubtitle subtitle{};
    // Every pixel is index 1, which the palette below maps to the picture's colour. No pixel uses
    // the other three entries.
    std::vector<uint8_t> indices(static_cast<size_t>(picture.width) * picture.height, 1);
    uint32_t palette[4] = {0x00000000, picture.colour, 0xFF000000, 0xFF808080};
    AVSubtitleRect rect{};
    AVSubtitleRect* rects[] = {&rect};
    const bool clear = clearing[track];
    // When clearing, the subtitle keeps its zero rectangles, and a display set without any empties
    // the screen.
    if (!clear) {
        rect.type = SUBTITLE_BITMAP;
        rect.x = picture.x;
        rect.y = picture.y;
        rect.w = picture.width;
        rect.h = picture.height;
        rect.nb_colors = 4;
        rect.data[0] = indices.data();
        rect.linesize[0] = picture.width;
        rect.data[1] = reinterpret_cast<uint8_t*>(palette);
        subtitle.num_rects = 1;
        subtitle.rects = rects;
    }
    const double at = clear ? picture.stop : picture.start;
    subtitle.end_display_time = clear ? 0 : static_cast<uint32_t>(std::llround((picture.stop - picture.start) * 1000.0));
    subtitle.pts = std::llround(at * AV_TIME_BASE);
    // The cursor waits for the clearing, because NextTime and this method both read the stop time
    // from the same picture.
    if (clear) ++bitmapAt[track];
    clearing[track] = !clear;
    // A clearing has no length of its own, so its packet is given one millisecond.
    return WriteSubtitle(&bitmaps[track], subtitle, at, clear ? at + 0.001 : picture.stop, error);
}

// Only the next item of each track is looked at, so lines and pictures must be in time order.
// Starting from the film's length means that items at or after it are never chosen; when none is
// left, kind stays -1 and the length is returned.
double FilmWriter::NextTime(int* kind, size_t* track) const {
    double best = recipe->seconds;
    *kind = -1;
    // With 25 pictures written the next is due at 1.0 s; a tone at sample 47104 of 48000 a second
    // is due at about 0.981 and goes first.
    if (video.codec && static_cast<double>(video.next) / kPicturesPerSecond < best) {
        best = static_cast<double>(video.next) / kPicturesPerSecond;
        *kind = 0;
    }
    for (size_t i = 0; i < tones.size(); ++i) {
        const double at = static_cast<double>(tones[i].next) / tones[i].codec->sample_rate;
        // Strictly earlier, so on a tie the first one checked wins: picture, tone, text, bitmap,
        // and the lower track within a kind.
        if (at < best) std::tie(best, *kind, *track) = std::make_tuple(at, 1, i);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (lineAt[i] >= recipe->text[i].lines.size()) continue;
        const double at = recipe->text[i].lines[lineAt[i]].start;
        if (at < best) std::tie(best, *kind, *track) = std::make_tuple(at, 2, i);
    }
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const auto& pictures = recipe->bitmaps[i].pictures;
        if (bitmapAt[i] >= pictures.size()) continue;
        // A picture that stops at or after the film's end therefore gets no clearing set.
        const double at = clearing[i] ? pictures[bitmapAt[i]].stop : pictures[bitmapAt[i]].start;
        if (at < best) std::tie(best, *kind, *track) = std::make_tuple(at, 3, i);
    }
    return best;
}

bool FilmWriter::Write(const std::string& path, const FilmRecipe& film, std::string* error) {
    recipe = &film;
    // The encoders' reports of what they did are no part of a test's output.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* raw = nullptr;
    // The container is chosen by name, so the path's extension has no say in it.
    int result = avformat_alloc_output_context2(&raw, nullptr, film.container.c_str(), path.c_str());
    if (result < 0) {
        *error = ErrorText("avformat_alloc_output_context2", result);
        return false;
    }
    file.reset(raw);
    // Streams are numbered in the order they are added: video, audio, text, bitmaps, then fonts.
    if (film.withVideo && !OpenVideo(error)) return false;
    for (const ToneTrack& tone : film.audio) {
        if (!OpenAudio(tone, error)) return false;
    }
    for (const TextSubtitleTrack& track : film.text) {
        if (!OpenText(track, error)) return false;
    }
    for (const BitmapSubtitleTrack& track : film.bitmaps) {
        if (!OpenBitmaps(track, error)) return false;
    }
    for (const AttachedFont& font : film.fonts) {
        if (!AddFont(font, error)) return false;
    }
    // Each stream flagged default only as the recipe says (Matroska's muxer would flag the
    // first of each kind).
    AVDictionary* options = nullptr;
    // Muxers without this option leave it in the dictionary, which is no error; the dictionary is
    // freed on either outcome.
    av_dict_set(&options, "default_mode", "passthrough", 0);
    if ((result = avio_open(&file->pb, path.c_str(), AVIO_FLAG_WRITE)) >= 0) result = avformat_write_header(file.get(), &options);
    av_dict_free(&options);
    if (result < 0) {
        *error = ErrorText("open or write header", result);
        return false;
    }
    int kind = -1;
    size_t track = 0;
    // Writing in time order across all tracks keeps the muxer's interleaving queue short.
    while (NextTime(&kind, &track) < film.seconds && kind >= 0) {
        const bool written = kind == 0   ? WritePicture(error)
                           : kind == 1   ? WriteTone(track, error)
                           : kind == 2   ? WriteLine(track, error)
                                         : WriteBitmap(track, error);
        if (!written) return false;
    }
    // Encoders may still hold frames, and their packets have to reach the muxer before the
    // trailer. Subtitle encoders hold nothing back.
    if (video.codec && !Send(&video, nullptr, error)) return false;
    for (Output& tone : tones) {
        if (!Send(&tone, nullptr, error)) return false;
    }
    // Also writes out the packets still queued for interleaving, so a film without it may lack its
    // end.
    if ((result = av_write_trailer(file.get())) < 0) {
        *error = ErrorText("av_write_trailer", result);
        return false;
    }
    return true;
}

// A time as SubRip (00:00:01,000), WebVTT (00:00:01.000) or ASS (0:00:01.00) writes it.
std::string TimeText(double seconds, char separator, bool assStyle) {
    // Rounded once to whole milliseconds before splitting, so carries come out right: 59.9996 s
    // becomes 00:01:00,000.
    const auto total = std::llround(seconds * 1000.0);
    char text[32];
    if (assStyle) {
        // ASS has hundredths, cut rather than rounded: 1.239 s gives 0:00:01.23. The separator is
        // not used here.
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", total / 3600000, total / 60000 % 60, total / 1000 % 60,
                      total % 1000 / 10);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%03lld", total / 3600000, total / 60000 % 60, total / 1000 % 60,
                      separator, total % 1000);
    }
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first, as the subtraction would wrap for a text shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

ToneTrack Tone(double frequency, const std::string& language, const std::string& title, bool isDefault) {
    ToneTrack tone;
    tone.frequency = frequency;
    tone.language = language;
    tone.title = title;
    tone.isDefault = isDefault;
    return tone;
}

TextSubtitleTrack TextTrack(const std::string& encoder, std::vector<SubtitleLine> lines) {
    TextSubtitleTrack track;
    track.encoder = encoder;
    track.lines = std::move(lines);
    return track;
}

// Ends with the Events format line, so it serves both as an encoder's header and as the start of a
// file to which Dialogue lines are added. Font size and margins are in PlayRes units and scale
// with the picture.
std::string PlainAssHeader(int playResX, int playResY) {
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: " + std::to_string(playResX) + "\nPlayResY: " + std::to_string(playResY) +
           "\nScaledBorderAndShadow: yes\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
           "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
           "MarginR, MarginV, Encoding\n"
           "Style: Default,DejaVu Sans,16,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
           "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

bool WriteFilm(const std::string& path, const FilmRecipe& recipe, std::string* error) {
    FilmWriter writer;
    return writer.Write(path, recipe, error);
}

// Any extension other than .srt and .vtt gets ASS. The text goes in unchanged, so ASS override
// codes stay in SubRip and WebVTT files too.
bool WriteSubtitleFile(const std::string& path, const std::vector<SubtitleLine>& lines, const std::string& header) {
    std::ofstream out(path, std::ios::trunc);
    if (EndsWith(path, ".srt")) {
        for (size_t i = 0; i < lines.size(); ++i) {
            // SubRip cues are numbered from 1, and the blank line after the text ends the cue.
            out << i + 1 << "\n" << TimeText(lines[i].start, ',', false) << " --> " << TimeText(lines[i].stop, ',', false) << "\n"
                << lines[i].text << "\n\n";
        }
    } else if (EndsWith(path, ".vtt")) {
        out << "WEBVTT\n\n";
        for (const SubtitleLine& line : lines) {
            out << TimeText(line.start, '.', false) << " --> " << TimeText(line.stop, '.', false) << "\n" << line.text << "\n\n";
        }
    } else {
        out << (header.empty() ? PlainAssHeader() : header);
        for (const SubtitleLine& line : lines) {
            out << "Dialogue: 0," << TimeText(line.start, '.', true) << "," << TimeText(line.stop, '.', true) << ",Default,,0,0,0,,"
                << line.text << "\n";
        }
    }
    // A file that could not be opened also gives false here, since writes to a failed stream do
    // nothing.
    return static_cast<bool>(out);
}
