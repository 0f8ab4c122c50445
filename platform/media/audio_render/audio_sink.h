// Where an audio renderer's samples go: the sound device, or a file's encoder. It takes them as
// the device plays them (DeviceSamples), each sample's silence and samples in the order the
// renderer placed them. Write and EndOfStream run on the streaming thread under the renderer's
// receive lock; the rest on the graph thread under its filter lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/hresult.h"

class AudioSink {
public:
    // Takes whole frames (a trailing fragment is dropped), waiting for room as needed. S_OK;
    // S_FALSE when a flush turned them away; a failure when the sink cannot take any more,
    // which it has reported to the graph.
    virtual HRESULT Write(const uint8_t* data, size_t size) = 0;
    // Nothing more comes until a flush: EC_COMPLETE follows once everything is played or
    // written.
    virtual void EndOfStream() = 0;
    // Between the two, what waits is dropped and writes are turned away; the end of the
    // stream is forgotten. A sink that holds nothing back has nothing to do.
    virtual void BeginFlush() {}
    virtual void EndFlush() {}
    // Frames the sink has taken for good since it was opened, which no flush takes back: the
    // device's handed on to the system, a file's written. Streaming or graph thread.
    virtual int64_t FramesTaken() = 0;
    // The filter runs or pauses; a sink that keeps no clock has nothing to do.
    virtual void Start() {}
    virtual void Pause() {}

protected:
    ~AudioSink() = default;
};
