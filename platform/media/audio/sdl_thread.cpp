/*
 * Runs a stored function on an SDL thread; the function is stored first, because the new thread
 * may call it at once.
 */
#include "platform/media/audio/detail/sdl_thread.h"

#include <utility>

void SdlThread::Start(const char* name, std::function<void()> run) {
    body = std::move(run);
    thread = SDL_CreateThread(&SdlThread::Run, name, this);
}

void SdlThread::Join() {
    if (thread == nullptr) return;
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
}

int SDLCALL SdlThread::Run(void* self) {
    static_cast<SdlThread*>(self)->body();
    return 0;
}
