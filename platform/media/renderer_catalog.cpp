#include "platform/media/renderer_catalog.h"

#include "platform/media/audio_renderer.h"

const std::vector<RendererEntry>& RendererCatalog() {
    static const std::vector<RendererEntry> catalog = {
        {u"Audio Renderer", CreateAudioRenderer},
    };
    return catalog;
}
