/*
 * Runs the worker thread of an output pin: what a derived pin decodes goes into allocator buffers
 * and downstream until a stop, a failed call or the end. Launch starts Stream, whose loop calls
 * DecodeAhead, GetOutputBuffer, Fill and PassSample in that order. Seeking calls are answered from
 * the owning source.
 */
#include "platform/media/source/detail/source_stream_pin.h"

#include <algorithm>

#include "framework/task_string.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/media/source/media_source.h"

SourceStreamPin::SourceStreamPin(MediaSource* source, CriticalSection* lock, LPCWSTR name)
    : OutputPinBase(source, lock, name), source(source), id(name) {}

// A derived pin's members are gone by now, so one whose hooks the thread calls has to stop it in
// its own destructor too.
SourceStreamPin::~SourceStreamPin() { StopStreaming(); }

HRESULT SourceStreamPin::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking) return HandOutInterface(static_cast<IMediaSeeking*>(this), object);
    return OutputPinBase::InnerQueryInterface(iid, object);
}

HRESULT SourceStreamPin::QueryId(LPWSTR* pinId) { return DuplicateTaskString(id, pinId); }

HRESULT SourceStreamPin::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) {
    const BufferNeeds needs = Buffers();
    ALLOCATOR_PROPERTIES wanted = *requested;
    wanted.cBuffers = std::max(wanted.cBuffers, needs.count);
    wanted.cbBuffer = std::max(wanted.cbBuffer, needs.bytes);
    ALLOCATOR_PROPERTIES actual{};
    RETURN_IF_FAILED(allocator->SetProperties(&wanted, &actual));
    // The allocator may grant less than was asked. Subtitles ask for 256 KiB or 4 MiB but accept a
    // single byte, as their Fill skips a packet that does not fit.
    return actual.cbBuffer >= needs.minimumBytes && actual.cBuffers >= 1 ? S_OK : E_FAIL;
}

HRESULT SourceStreamPin::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) return E_POINTER;
    *duration = source->File().Duration();
    return S_OK;
}

HRESULT SourceStreamPin::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

HRESULT SourceStreamPin::GetCurrentPosition(LONGLONG* current) {
    if (current == nullptr) return E_POINTER;
    *current = source->SegmentStart();
    return S_OK;
}

HRESULT SourceStreamPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
    if (current == nullptr || (currentFlags & AM_SEEKING_AbsolutePositioning) == 0) return S_OK;
    return source->SeekTo(*current);
}

void SourceStreamPin::StartStreaming(REFERENCE_TIME position) { Launch(position, true); }

void SourceStreamPin::ResumeStreaming(REFERENCE_TIME position) { Launch(position, false); }

void SourceStreamPin::Launch(REFERENCE_TIME segmentStart, bool newSegment) {
    // The old thread is joined before the flag is cleared, or it could miss its stop; assigning
    // over a joinable std::thread would also terminate the program. OnStreamStart then runs with
    // no streaming thread alive.
    StopStreaming();
    stopRequested = false;
    OnStreamStart();
    streamer = std::thread(&SourceStreamPin::Stream, this, segmentStart, newSegment);
}

void SourceStreamPin::StopStreaming() {
    // Set before the hook, so that a wait it wakes finds the stop already requested.
    stopRequested = true;
    OnStopRequested();
    if (streamer.joinable()) streamer.join();
}

void SourceStreamPin::Stream(REFERENCE_TIME segmentStart, bool newSegment) {
    if (newSegment) PassNewSegment(segmentStart, source->File().Duration(), 1.0);
    // The first sample downstream takes after the segment starts carries the discontinuity.
    bool first = true;
    bool ended = false;
    while (!stopRequested && !ended) {
        if (!DecodeAhead()) {
            ended = true;
            break;
        }
        ComPtr<IMediaSample> sample;
        // Fails once the allocator is decommitted: the filter is stopping.
        if (FAILED(GetOutputBuffer(sample.Put(), nullptr, nullptr, 0))) return;
        const Filling filling = Fill(sample.Get(), segmentStart);
        ended = filling.ended;
        if (filling.filled && first) sample->SetDiscontinuity(TRUE);
        const HRESULT delivered = filling.filled ? PassSample(sample.Get()) : S_OK;
        if (FAILED(delivered)) return;
        // A sample left unfilled, or answered with a success other than S_OK, leaves the mark for
        // the next one.
        first = first && !(filling.filled && delivered == S_OK);
    }
    if (ended && !stopRequested) PassEndOfStream();
}
