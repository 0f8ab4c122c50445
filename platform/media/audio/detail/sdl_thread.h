// A thread of SDL's own that runs one function and is joined when the owner says so or
// goes. SDL keeps a record per thread (its error text) that it frees only when one of its
// own threads ends; a thread of another kind that opens and closes devices leaks it.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

class SdlThread {
public:
    SdlThread() = default;
    ~SdlThread() { Join(); }
    SdlThread(const SdlThread&) = delete;
    SdlThread& operator=(const SdlThread&) = delete;

    // Runs `body` on a new thread named `name`, or nowhere when no thread can be made. Not
    // while a thread started before is running.
    void Start(const char* name, std::function<void()> body);
    // Waits until the thread has returned; nothing to do when none runs.
    void Join();

private:
    static int SDLCALL Run(void* self);

    std::function<void()> body;
    SDL_Thread* thread = nullptr;
};
