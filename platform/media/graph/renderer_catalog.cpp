/*
 * Lists the built-in renderers by name and creation function, audio first; the list is built once,
 * on first use.
 */
#include "platform/media/graph/detail/renderer_catalog.h"

#include "platform/media/audio/audio_renderer.h"
#include "platform/media/video/video_renderer.h"

const std::vector<RendererEntry>& RendererCatalog() {
    static const std::vector<RendererEntry> catalog = {
        {u"Audio Renderer", CreateAudioRenderer},
        {u"Video Renderer", CreateVideoRenderer},
    };
    return catalog;
}
