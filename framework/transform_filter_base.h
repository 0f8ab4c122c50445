// A filter with exactly one input pin and one output pin through which every sample passes
// downstream. It owns the filter's two locks:
// - `filterLock` guards state, connections, allocators and flushing; it is the state lock
//   of FilterBase and the pin lock of both pins.
// - `receiveLock` is held for the whole processing and delivery of one sample.
// They are always taken in that order, and the streaming thread takes only `receiveLock`.
// The filter drives both pins through stop and pause, routes streaming calls from the input
// pin to its hooks and on to the output pin, and turns connection events of either pin into
// calls of its hooks with the pin's direction.
#pragma once

#include <atomic>

#include "framework/filter_base.h"
#include "platform/dshow/allocator.h"
#include "platform/dshow/quality.h"

class TransformInputPinBase;
class TransformOutputPinBase;

class TransformFilterBase : public FilterBase {
public:
    TransformFilterBase(IUnknown* outer, REFCLSID classId);
    // Destroys both pins directly.
    ~TransformFilterBase() override;

    // Deactivates the input pin first, so no new sample arrives, then waits for the sample
    // in progress. Graph thread.
    HRESULT Stop() override;
    HRESULT Pause() override;
    // "In" and "Out", case-sensitive; *pin receives a reference owned by the caller.
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;

    int PinCount() override;

    // For filters that convert types and fill separate output samples; this system's
    // in-place path never calls the first one.
    virtual HRESULT TransformSample(IMediaSample* input, IMediaSample* output);
    virtual HRESULT VetInputType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT VetTransform(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output);
    virtual HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) = 0;
    virtual HRESULT ProposeMediaType(int position, AM_MEDIA_TYPE* type);
    // Called under both locks when streaming starts and stops.
    virtual HRESULT StreamingStarts();
    virtual HRESULT StreamingStops();
    // S_FALSE: not handled here, pass it upstream.
    virtual HRESULT AdjustQuality(const Quality& quality);
    // Connection events of the pins, with the pin's direction.
    virtual HRESULT AdoptMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* type);
    virtual HRESULT VetConnect(PIN_DIRECTION direction, IPin* pin);
    virtual HRESULT DropConnect(PIN_DIRECTION direction);
    virtual HRESULT FinishConnect(PIN_DIRECTION direction, IPin* pin) = 0;
    // One received sample, under `receiveLock` on the streaming thread; the sample stays
    // owned by the caller.
    virtual HRESULT ProcessReceived(IMediaSample* sample) = 0;
    virtual HRESULT HandleEndOfStream();
    virtual HRESULT HandleBeginFlush();
    virtual HRESULT HandleEndFlush();
    virtual HRESULT HandleNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Null until PinAt created the pins.
    TransformInputPinBase* InputPin() const { return inputPin; }
    TransformOutputPinBase* OutputPin() const { return outputPin; }
    CriticalSection& FilterLock() { return filterLock; }
    CriticalSection& ReceiveLock() { return receiveLock; }

protected:
    BOOL endOfStreamSent = FALSE;
    // Written and read by the streaming thread, cleared by the graph thread.
    std::atomic<bool> sampleSkipped{false};
    std::atomic<bool> qualityChanged{false};
    CriticalSection filterLock;
    CriticalSection receiveLock;
    TransformInputPinBase* inputPin = nullptr;
    TransformOutputPinBase* outputPin = nullptr;

private:
    bool BothPinsConnected() const;
    // Pause from stopped or running, under the filter lock.
    HRESULT EnterPaused();
};
