/*
 * Moves a filter with two pins between stopped and paused and supplies default hooks. With both
 * pins connected, Pause from stopped calls StreamingStarts before BasePause, and Stop deactivates
 * the input pin, waits for the receive lock, deactivates the output pin and calls StreamingStops.
 * With a pin unconnected, both only change the state and the end-of-stream flag. By default, end
 * of stream, flushes and segments go straight to the output pin.
 */
#include "framework/transform_filter_base.h"

#include "framework/transform_input_pin_base.h"
#include "framework/transform_output_pin_base.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/errors.h"

TransformFilterBase::TransformFilterBase(IUnknown* outer, REFCLSID classId)
    : FilterBase(outer, &filterLock, classId) {}

TransformFilterBase::~TransformFilterBase() {
    delete inputPin;
    delete outputPin;
}

bool TransformFilterBase::BothPinsConnected() const {
    // Only the input pin is tested for null, so it must never exist without the output pin.
    return inputPin != nullptr && inputPin->IsConnected() && outputPin->IsConnected();
}

HRESULT TransformFilterBase::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // EnterPaused calls StreamingStarts only with both pins connected, so without them the
    // StreamingStops hook is skipped too.
    if (!BothPinsConnected()) {
        state = State_Stopped;
        endOfStreamSent = FALSE;
        return S_OK;
    }
    // Before the receive lock: the upstream buffer requests now fail, so no new sample
    // arrives while this waits for the one in progress.
    inputPin->Deactivate();
    CriticalSectionLock receiving(receiveLock);
    // Done with the receive lock held, so the output pin is not deactivated in the middle of a
    // delivery.
    outputPin->Deactivate();
    const HRESULT result = StreamingStops();
    // A failing hook leaves the state as it was, so a later Stop runs the whole sequence again.
    if (SUCCEEDED(result)) {
        state = State_Stopped;
        endOfStreamSent = FALSE;
    }
    return result;
}

HRESULT TransformFilterBase::Pause() {
    CriticalSectionLock lock(filterLock);
    const HRESULT result = state.load() == State_Paused ? S_OK : EnterPaused();
    // Both flags are cleared even when the filter was already paused or EnterPaused failed.
    sampleSkipped = false;
    qualityChanged = false;
    return result;
}

HRESULT TransformFilterBase::EnterPaused() {
    if (inputPin == nullptr || !inputPin->IsConnected()) {
        // A downstream filter must not wait for samples that can never come.
        if (outputPin != nullptr && !endOfStreamSent) {
            outputPin->PassEndOfStream();
            // Keeps a repeated Pause from sending end of stream twice; Stop clears it again.
            endOfStreamSent = TRUE;
        }
        state = State_Paused;
        return S_OK;
    }
    if (!outputPin->IsConnected()) {
        state = State_Paused;
        return S_OK;
    }
    // Coming from running, streaming has already started, so the hook is not called again. If it
    // fails here, BasePause is not reached.
    if (state.load() == State_Stopped) {
        CriticalSectionLock receiving(receiveLock);
        RETURN_IF_FAILED(StreamingStarts());
    }
    return BasePause();
}

HRESULT TransformFilterBase::FindPin(LPCWSTR id, IPin** pin) {
    if (pin == nullptr) return E_POINTER;
    *pin = nullptr;
    int index = -1;
    if (lstrcmpW(id, u"In") == 0) {
        // The index must match the order in which PinAt numbers the pins: 0 is the input, 1 the
        // output.
        index = 0;
    } else if (lstrcmpW(id, u"Out") == 0) {
        index = 1;
    } else {
        return VFW_E_NOT_FOUND;
    }
    PinBase* found = PinAt(index);
    // PinAt creates the pins on demand, so null for a valid index is reported as exhausted memory.
    if (found == nullptr) return E_OUTOFMEMORY;
    *pin = found;
    found->AddRef();
    return S_OK;
}

int TransformFilterBase::PinCount() { return 2; }

// Of these defaults, E_UNEXPECTED marks a hook that a filter must override before it can be used,
// and S_OK accepts whatever is asked.
HRESULT TransformFilterBase::TransformSample(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }
HRESULT TransformFilterBase::VetTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) { return S_OK; }
HRESULT TransformFilterBase::ProposeMediaType(int, AM_MEDIA_TYPE*) { return E_UNEXPECTED; }
HRESULT TransformFilterBase::StreamingStarts() { return S_OK; }
HRESULT TransformFilterBase::StreamingStops() { return S_OK; }
// S_FALSE makes the output pin's Notify forward the message through the input pin.
HRESULT TransformFilterBase::AdjustQuality(const Quality&) { return S_FALSE; }
HRESULT TransformFilterBase::AdoptMediaType(PIN_DIRECTION, const AM_MEDIA_TYPE*) { return S_OK; }
HRESULT TransformFilterBase::VetConnect(PIN_DIRECTION, IPin*) { return S_OK; }
HRESULT TransformFilterBase::DropConnect(PIN_DIRECTION) { return S_OK; }

HRESULT TransformFilterBase::HandleEndOfStream() {
    return outputPin != nullptr ? outputPin->PassEndOfStream() : S_OK;
}

HRESULT TransformFilterBase::HandleBeginFlush() {
    return outputPin != nullptr ? outputPin->PassBeginFlush() : S_OK;
}

// The output pin exists whenever the input pin does.
HRESULT TransformFilterBase::HandleEndFlush() { return outputPin->PassEndFlush(); }

HRESULT TransformFilterBase::HandleNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return outputPin != nullptr ? outputPin->PassNewSegment(start, stop, rate) : S_OK;
}
