// The renderers the graph manager may add when it renders a pin, in the order it tries them.
#pragma once

#include <vector>

#include "platform/dshow/filter.h"

struct RendererEntry {
    const WCHAR* name;  // the name the filter gets in the graph
    // A new renderer with one reference owned by the caller in *filter, or a failure.
    HRESULT (*create)(IBaseFilter** filter);
};

const std::vector<RendererEntry>& RendererCatalog();
