// A transform filter whose output carries the same media type as its input and whose
// processing changes each sample where it lies.
//
// Two modes, chosen by the allocators the pins end up with:
// - Shared (the normal case): the input and output pins hold one and the same allocator, so
//   the sample the upstream filter delivers is modified in place and passed downstream
//   without a copy or an allocation.
// - Copy: the pins hold different allocators, either because the upstream filter marked its
//   buffers read-only while this filter modifies data, or because the input has not yet
//   been reconnected after the output connected. Each sample is then copied into a buffer
//   of the output allocator, with its times, flags and media times, before it is modified.
// Media types are never converted: both pins accept what VetInputType accepts and what the
// pin on the other side accepts. Every completed output connection has the graph reconnect
// the input, so that the upstream pin negotiates its allocator again with the output
// connected and the two sides normally end up sharing one.
#pragma once

#include "framework/transform_filter_base.h"

class InPlaceInputPin;
class InPlaceOutputPin;

class InPlaceTransformFilter : public TransformFilterBase {
public:
    // `modifiesData`: whether ModifySample changes the data (then read-only upstream
    // buffers are copied first).
    InPlaceTransformFilter(IUnknown* outer, REFCLSID classId, bool modifiesData);

    // Creates both pins at the first call ("Input" and "Output"), or neither.
    PinBase* PinAt(int index) override;
    HRESULT VetTransform(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;
    // Output buffers at least as many, as large and as aligned as the input's.
    HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;
    HRESULT ProposeMediaType(int position, AM_MEDIA_TYPE* type) override;
    // Asks the graph to reconnect the other side where the connection requires it; the
    // filter must be in a graph.
    HRESULT FinishConnect(PIN_DIRECTION direction, IPin* pin) override;
    // Copies the sample when the allocators differ, modifies it and delivers it.
    HRESULT ProcessReceived(IMediaSample* sample) override;

    // Streaming thread, under the receive lock; must not take the filter lock. S_OK
    // delivers the sample, S_FALSE skips it, a failure is returned upstream.
    virtual HRESULT ModifySample(IMediaSample* sample) = 0;

    // The pins hold different allocators: samples are copied.
    bool AllocatorsDiffer() const;
    bool ModifiesData() const { return modifiesData; }
    InPlaceInputPin* InPlaceInput() const;
    InPlaceOutputPin* InPlaceOutput() const;

protected:
    // A copy of `source` in a buffer of the output allocator, with one reference owned by
    // the caller; null when no buffer can be had or the data does not fit. May wait for a
    // free buffer.
    IMediaSample* CloneSample(IMediaSample* source);

private:
    // Times, flags, type and media times of the copy.
    HRESULT CopySampleFlags(IMediaSample* source, IMediaSample* copy, bool timesValid, REFERENCE_TIME* times);
    // The valid data, which must fit both buffers.
    static HRESULT CopySampleData(IMediaSample* source, IMediaSample* copy);
    // ModifySample, then delivery of a modified sample or the skip of an unmodified one.
    HRESULT DeliverModified(IMediaSample* sample);

    const bool modifiesData;
};
