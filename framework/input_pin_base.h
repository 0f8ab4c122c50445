// An input pin: the memory transport (IMemInputPin), the allocator of the connection, the
// capture of each received sample's properties, the flush steps and the passing of quality
// messages upstream. Receive runs on the upstream filter's streaming thread; the flush
// steps and Deactivate run on the graph thread at the same time.
#pragma once

#include <atomic>

#include "framework/pin_base.h"
#include "platform/dshow/allocator.h"

class InputPinBase : public PinBase, public IMemInputPin {
public:
    InputPinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name);
    ~InputPinBase() override;

    // IMemInputPin; everything else goes to PinBase.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // *allocator receives a reference owned by the caller; the pin creates a memory
    // allocator of its own the first time.
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    // The pin keeps its own reference on the allocator; the flag is not acted on here.
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    // Checks that streaming is allowed and captures the sample's properties. The sample
    // stays owned by the caller. Streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    HRESULT ReceiveCanBlock() override;

    // Quality messages sent to an input pin are dropped.
    HRESULT Notify(IBaseFilter* sender, Quality quality) override;

    virtual HRESULT StreamingAllowed();
    HRESULT Deactivate() override;
    HRESULT DropConnect() override;

    // The two flush steps, under the pin lock.
    HRESULT BeginFlushing();
    HRESULT EndFlushing();
    // Sends a quality message to the quality sink, else to the upstream pin.
    HRESULT ForwardQuality(const Quality& quality);
    // Frees the media type a plain sample reported, once that sample's processing has
    // returned. Streaming thread.
    void ReleaseSampleType();

    // Without a reference added.
    IMemAllocator* Allocator() const { return allocator; }
    // The properties of the sample being received. Streaming thread.
    const AM_SAMPLE2_PROPERTIES& SampleProps() const { return sampleProps; }

protected:
    IMemAllocator* allocator = nullptr;
    // Written by the graph thread, read by the streaming thread.
    std::atomic<bool> flushing{false};
    AM_SAMPLE2_PROPERTIES sampleProps{};

private:
    HRESULT CaptureProperties(IMediaSample* sample);
    void BuildProperties(IMediaSample* sample);

    // Task memory owned by the pin: the type that a plain sample reported, which
    // sampleProps.pMediaType points to while that sample is processed.
    AM_MEDIA_TYPE* sampleType = nullptr;
};
