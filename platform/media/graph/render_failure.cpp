/*
 * Turns a failed result code into a fixed English phrase that fits behind a file name. The phrases
 * are string literals, so callers may keep the pointer and must not free it.
 */
#include "platform/media/graph/render_failure.h"

#include "platform/dshow/errors.h"
#include "platform/media/source/ffmpeg_error.h"
#include "platform/media/source/file_input.h"

const char* RenderFailureReason(HRESULT result) {
    switch (result) {
    case STG_E_FILENOTFOUND: return "no such file";
    case E_ACCESSDENIED: return "the file may not be read";
    case VFW_E_UNKNOWN_FILE_TYPE: return "not a media file this player can read";
    case VFW_E_INVALID_FILE_FORMAT: return "the file is damaged or not a media file";
    case E_FILE_IS_DIRECTORY: return "is a directory";
    case E_FILE_NOT_REGULAR: return "is not a regular file";
    case VFW_E_UNSUPPORTED_STREAM: return "the file has no audio or video stream that can be played";
    case VFW_E_CANNOT_RENDER: return "no stream of the file can be played";
    case E_OUTOFMEMORY: return "out of memory";
    // Codes without a phrase of their own end here, so the result is never null.
    default: return "the file cannot be played";
    }
}
