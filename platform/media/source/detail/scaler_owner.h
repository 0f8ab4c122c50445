// Owner of a libswscale context, so that no path out of a function leaks one.
#pragma once

#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using ScalerOwner = std::unique_ptr<SwsContext, ScalerDeleter>;
