// Subtitles as the media source hands them over and the video renderer takes them: the
// packets of one subtitle track as the file holds them, each with its times, decoded where
// they are drawn (a program that shows no pictures never decodes one). The type of the first
// sample of a track carries the track's format: FFmpeg's name of its codec, the canvas it
// states (bitmap subtitles), its header (the ASS header of ASS and SSA, the palette of
// VobSub) and the fonts the file brings. The connection's own type names no track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dshow/media_type.h"

constexpr GUID MEDIATYPE_LumoraSubtitles = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x62, 0x02}};
constexpr GUID MEDIASUBTYPE_LumoraSubtitlePackets = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x62, 0x03}};
constexpr GUID FORMAT_LumoraSubtitles = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x62, 0x04}};

struct SubtitleFont {
    std::string name;  // the attachment's file name
    std::vector<uint8_t> data;
};

struct SubtitleFormat {
    std::string codec;  // empty: no track
    int width = 0;      // the canvas, 0 when the codec states none
    int height = 0;
    std::vector<uint8_t> header;
    std::vector<SubtitleFont> fonts;

    bool operator==(const SubtitleFormat& other) const;
    bool operator!=(const SubtitleFormat& other) const { return !(*this == other); }
};

// The most a format may carry: the fonts of a film fit, a file claiming more is refused.
constexpr size_t kMaxSubtitleFormatBytes = size_t{64} << 20;

// Fills `type` (whose old contents are overwritten) with the subtitle type carrying `format`
// in a task-memory block owned by `type`. E_OUTOFMEMORY when that block cannot be had,
// E_INVALIDARG for a format larger than kMaxSubtitleFormatBytes.
HRESULT MakeSubtitleMediaType(const SubtitleFormat& format, AM_MEDIA_TYPE* type);

// Whether `type` is a subtitle type, whatever its format says.
bool IsSubtitleMediaType(const AM_MEDIA_TYPE& type);

// The format a subtitle type carries; false for any other type and for a block that does not
// hold what it claims.
bool SubtitleFormatOf(const AM_MEDIA_TYPE& type, SubtitleFormat* format);
