/*
 * Sets FFmpeg's global log level: informational and more severe messages, or none.
 */
#include "platform/media/source/decoder_messages.h"

extern "C" {
#include <libavutil/log.h>
}

void ShowDecoderMessages(bool shown) { av_log_set_level(shown ? AV_LOG_INFO : AV_LOG_QUIET); }
