/*
 * Keeps the installed host in one atomic pointer, without owning it.
 */
#include "platform/media/host/window_host.h"

#include <atomic>

namespace {

std::atomic<WindowHost*> installedHost{nullptr};

}  // namespace

void SetWindowHost(WindowHost* host) { installedHost = host; }

WindowHost* CurrentWindowHost() { return installedHost.load(); }
