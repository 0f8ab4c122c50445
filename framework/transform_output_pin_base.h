// The output pin of a TransformFilterBase: routes connection events to the filter's hooks
// with PINDIR_OUTPUT, quality messages to the filter and then upstream, and answers
// IMediaSeeking and IMediaPosition through an aggregated seeking pass-through that passes
// the requests to the pin connected to the filter's input.
#pragma once

#include "framework/output_pin_base.h"

class TransformFilterBase;

class TransformOutputPinBase : public OutputPinBase {
public:
    // The filter outlives the pin; its filter lock becomes the pin lock.
    TransformOutputPinBase(TransformFilterBase* filter, LPCWSTR name);
    // Releases the seeking pass-through.
    ~TransformOutputPinBase() override;

    // IMediaPosition and IMediaSeeking come from the pass-through, created on first
    // request; everything else goes to PinBase.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    // E_UNEXPECTED while the input pin is unconnected: the output connects second.
    HRESULT VetConnect(IPin* pin) override;
    HRESULT DropConnect() override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) override;

    // The filter's AdjustQuality, else the input pin forwards it upstream.
    HRESULT Notify(IBaseFilter* sender, Quality quality) override;
    // *id receives "Out" in task memory owned by the caller.
    HRESULT QueryId(LPWSTR* id) override;

protected:
    TransformFilterBase* const transformFilter;

private:
    // The pass-through's inner unknown, one reference; null until first asked for.
    IUnknown* seekingPassThru = nullptr;
};

// Creates the platform seeking pass-through aggregated in `outer` and initialises it with
// the renderer flag and `pin` (the filter's input pin, kept without a reference). On
// success *passThru receives the pass-through's inner unknown with one reference owned by
// the caller; on failure it is null.
HRESULT NewSeekingPassThru(IUnknown* outer, BOOL renderer, IPin* pin, IUnknown** passThru);
