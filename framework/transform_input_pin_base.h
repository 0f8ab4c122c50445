// The input pin of a TransformFilterBase: routes connection events to the filter's hooks
// with PINDIR_INPUT, and samples, end of stream, flushes and segments to the filter.
// Receive and EndOfStream hold the filter's receive lock; BeginFlush and EndFlush hold only
// its filter lock, so a flush can proceed while a sample is blocked downstream.
#pragma once

#include "framework/input_pin_base.h"

class TransformFilterBase;

class TransformInputPinBase : public InputPinBase {
public:
    // The filter outlives the pin; its filter lock becomes the pin lock.
    TransformInputPinBase(TransformFilterBase* filter, LPCWSTR name);

    HRESULT VetConnect(IPin* pin) override;
    HRESULT DropConnect() override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;
    // VFW_E_NOT_CONNECTED while the output pin is unconnected, then InputPinBase's rule.
    HRESULT StreamingAllowed() override;

    // *id receives "In" in task memory owned by the caller.
    HRESULT QueryId(LPWSTR* id) override;
    // Streaming thread; the sample stays owned by the caller.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    // No lock: not ordered against a sample in progress.
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

protected:
    TransformFilterBase* const transformFilter;

private:
    bool BothPinsConnected() const;
};
