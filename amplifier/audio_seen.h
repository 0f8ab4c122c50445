// The amplifier's one signal to the player: set for every audio buffer the amplifier
// processes (streaming thread), read and cleared by the playback monitor (GUI thread).
// Always used with relaxed loads and stores: it orders nothing, it only says "audio came".
#pragma once

#include <atomic>

extern std::atomic<bool> audioSeen;

static_assert(sizeof(std::atomic<bool>) == 1, "audioSeen is a one-byte flag");
static_assert(std::atomic<bool>::is_always_lock_free, "audioSeen needs no lock");
