/*
 * Supplies the table of renderer names and creation functions, built on the first call and shared
 * afterwards.
 */
#include "platform/media/renderer_catalog.h"

#include "platform/media/audio_renderer.h"
#include "platform/media/video_renderer.h"

const std::vector<RendererEntry>& RendererCatalog() {
    static const std::vector<RendererEntry> catalog = {
        {u"Audio Renderer", CreateAudioRenderer},
        {u"Video Renderer", CreateVideoRenderer},
    };
    return catalog;
}
