// An output pin: the peer's memory transport, the choice of the connection's allocator when
// a connection completes, and the passing of samples, end of stream, flushes and segments
// downstream. The Pass operations take no lock and run on the streaming thread.
#pragma once

#include "framework/pin_base.h"
#include "platform/dshow/allocator.h"

class OutputPinBase : public PinBase {
public:
    OutputPinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name);
    ~OutputPinBase() override;

    // An output pin takes no end of stream or flush from anybody: E_UNEXPECTED.
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    // The direction check, then the peer's memory transport.
    HRESULT VetConnect(IPin* pin) override;
    // Chooses the allocator of the connection.
    HRESULT FinishConnect(IPin* peer) override;
    HRESULT DropConnect() override;
    // Commit and decommit the allocator.
    HRESULT Activate() override;
    HRESULT Deactivate() override;

    // Tries the input pin's allocator, then one of this pin's own; each is sized with
    // SizeBuffers and notified as writable. On success *chosen holds a reference owned by
    // the caller; on failure it is null.
    virtual HRESULT ChooseAllocator(IMemInputPin* input, IMemAllocator** chosen);
    virtual HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) = 0;
    // *sample receives a reference owned by the caller. May wait for a free buffer.
    virtual HRESULT GetOutputBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
    // The sample stays owned by the caller.
    virtual HRESULT PassSample(IMediaSample* sample);
    // *allocator receives a reference owned by the caller.
    virtual HRESULT MakeDefaultAllocator(IMemAllocator** allocator);
    virtual HRESULT PassEndOfStream();
    virtual HRESULT PassBeginFlush();
    virtual HRESULT PassEndFlush();
    virtual HRESULT PassNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Without references added.
    IMemAllocator* Allocator() const { return allocator; }
    IMemInputPin* PeerInput() const { return peerInput; }

protected:
    IMemAllocator* allocator = nullptr;
    IMemInputPin* peerInput = nullptr;
};

// A new platform memory allocator; *allocator receives one reference owned by the caller.
// The result of the creation, unchanged.
HRESULT NewMemoryAllocator(IMemAllocator** allocator);
