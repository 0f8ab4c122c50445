// The player's graph as the media controls read it: what the window's handlers have made of
// it (running or paused, the position, full screen), the player's volume and the file's tags.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/seeking.h"

// The player's own volume in hundredths of a decibel, silence while muted. A file without
// sound has a volume and a mute all the same, though its graph has no audio renderer to
// hold them.
using PlayerVolume = LONG (*)();

struct PlayerSnapshot {
    bool running = false;
    bool paused = false;
    int64_t positionUs = 0;
    double volume = 1.0;  // the media controls' amplitude: 0.0 silent or muted, 1.0 full
    bool fullScreen = false;
};

class PlayerGraph {
public:
    // No graph: stopped, nothing to read.
    PlayerGraph() = default;
    // Takes references of its own on the graph's control, position and video interfaces,
    // held until it goes; reads the volume from `volume`. GUI thread, as every member.
    PlayerGraph(IGraphBuilder* graph, PlayerVolume volume);

    PlayerSnapshot Read() const;
    bool HasVideo() const { return hasVideo; }
    int64_t LengthUs() const { return lengthUs; }
    // The first title and author that a filter's media content gives, as the window shows
    // them; empty when none does.
    const std::u16string& Title() const { return title; }
    const std::u16string& Author() const { return author; }
    // The first album and track number that a filter gives by name; empty and 0 when none
    // does. A track number is the leading number of the tag ("3/12" is 3).
    const std::u16string& Album() const { return album; }
    int32_t TrackNumber() const { return trackNumber; }

private:
    void ReadTags(IGraphBuilder* graph);

    ComPtr<IMediaControl> control;
    ComPtr<IMediaPosition> position;
    PlayerVolume volume = nullptr;
    ComPtr<IVideoWindow> video;
    bool hasVideo = false;
    int64_t lengthUs = 0;
    std::u16string title;
    std::u16string author;
    std::u16string album;
    int32_t trackNumber = 0;
};

// Seconds as whole microseconds, the media controls' unit.
int64_t MicrosecondsOf(double seconds);
