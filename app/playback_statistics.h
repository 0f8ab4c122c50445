// What the statistics overlay shows, gathered on the GUI thread: the amplifier's gain and, from
// its copies of the samples (IAmplifierMeter), the loudness of what it takes and gives and the
// peak of what it gives, measured here with the BS.1770 meter, never on the streaming thread;
// the video's size, picture rate and dropped frames from its renderer.
#pragma once

#include <memory>
#include <vector>

#include "amplifier/amplifier_meter.h"
#include "app/statistics_text.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/quality.h"
#include "platform/media/audio_file/loudness_meter.h"

class PlaybackStatistics {
public:
    // Starts measuring the graph's amplifier and video renderer; the object keeps references
    // of its own on their interfaces until it goes, and asks the amplifier to keep its
    // samples until then. Either may be null or lack what is measured: those figures are
    // then left out. GUI thread, as every member.
    PlaybackStatistics(IGraphBuilder* graph, IBaseFilter* amplifier);
    ~PlaybackStatistics();
    PlaybackStatistics(const PlaybackStatistics&) = delete;
    PlaybackStatistics& operator=(const PlaybackStatistics&) = delete;

    // Measures what the amplifier kept since the last call and reads the rest afresh.
    void Measure(PlaybackFigures* figures);

private:
    void MeasureSound(PlaybackFigures* figures);
    void MeasureVideo(PlaybackFigures* figures);

    ComPtr<IAmplifierMeter> meter;
    std::unique_ptr<LoudnessMeter> input;  // both null without a stream to measure
    std::unique_ptr<LoudnessMeter> output;
    int frameBytes = 0;
    std::vector<BYTE> inputBytes;  // one read's worth, reused
    std::vector<BYTE> outputBytes;
    ComPtr<IBasicVideo> video;
    ComPtr<IQualProp> quality;
};
