// The player's graph as the media controls read it: what the window's handlers have made of
// it (running or paused, the position, full screen), the player's mute state and the file's
// tags.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/seeking.h"

struct PlayerSnapshot {
    bool running = false;
    bool paused = false;
    int64_t positionUs = 0;
    bool muted = false;
    bool fullScreen = false;
};

class PlayerGraph {
public:
    // Takes references of its own on the graph's control, position and video interfaces,
    // held until it goes; `muted` is the player's own mute state, which outlives it. GUI
    // thread, as every member.
    PlayerGraph(IGraphBuilder* graph, const bool* muted);

    PlayerSnapshot Read() const;
    bool HasVideo() const { return hasVideo; }
    int64_t LengthUs() const { return lengthUs; }
    // The first title and author that a filter's media content gives, as the window shows
    // them; empty when none does.
    const std::u16string& Title() const { return title; }
    const std::u16string& Author() const { return author; }

private:
    void ReadTags(IGraphBuilder* graph);

    ComPtr<IMediaControl> control;
    ComPtr<IMediaPosition> position;
    const bool* muted;
    ComPtr<IVideoWindow> video;
    bool hasVideo = false;
    int64_t lengthUs = 0;
    std::u16string title;
    std::u16string author;
};

// Seconds as whole microseconds, the media controls' unit.
int64_t MicrosecondsOf(double seconds);
