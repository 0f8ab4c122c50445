/*
 * Maps the library's negative error values to message text and to result codes; neither function
 * keeps state.
 */
#include "platform/media/source/ffmpeg_error.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "platform/dshow/errors.h"

std::string FfmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

HRESULT ResultFromFfmpeg(int error) {
    if (error >= 0) return S_OK;
    if (error == AVERROR(ENOENT) || error == AVERROR(ENOTDIR)) return STG_E_FILENOTFOUND;
    if (error == AVERROR(EACCES) || error == AVERROR(EPERM)) return E_ACCESSDENIED;
    if (error == AVERROR(ENOMEM)) return E_OUTOFMEMORY;
    // End of file counts as unreadable data here, so a caller for whom it is a normal end must
    // test for it first.
    if (error == AVERROR_INVALIDDATA || error == AVERROR_DECODER_NOT_FOUND || error == AVERROR_DEMUXER_NOT_FOUND ||
        error == AVERROR_STREAM_NOT_FOUND || error == AVERROR_EOF) {
        return VFW_E_UNKNOWN_FILE_TYPE;
    }
    return E_FAIL;
}
