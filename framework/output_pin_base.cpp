/*
 * Queries the peer for its IMemInputPin while a connection is vetted, and agrees on an allocator
 * through it when the connection completes. While streaming, buffers come from that allocator and
 * samples go to peerInput, whereas end of stream, flushes and segments go to peer, the IPin kept
 * by the base class. DropConnect gives back the allocator and the transport; the base class gives
 * up peer.
 */
#include "framework/output_pin_base.h"

#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/errors.h"

HRESULT NewMemoryAllocator(IMemAllocator** allocator) {
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(allocator));
}

OutputPinBase::OutputPinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name)
    : PinBase(filter, pinLock, name, PINDIR_OUTPUT) {}

OutputPinBase::~OutputPinBase() {
    if (allocator != nullptr) allocator->Release();
    if (peerInput != nullptr) peerInput->Release();
}

HRESULT OutputPinBase::EndOfStream() { return E_UNEXPECTED; }
HRESULT OutputPinBase::BeginFlush() { return E_UNEXPECTED; }
HRESULT OutputPinBase::EndFlush() { return E_UNEXPECTED; }

HRESULT OutputPinBase::VetConnect(IPin* pin) {
    RETURN_IF_FAILED(VetDirection(pin));
    // A transport left from an earlier attempt is released before the query overwrites the
    // pointer, otherwise its reference would be lost.
    if (peerInput != nullptr) {
        peerInput->Release();
        peerInput = nullptr;
    }
    // A peer without this interface fails here, so the connection is refused before its media type
    // is looked at.
    return pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&peerInput));
}

HRESULT OutputPinBase::FinishConnect(IPin*) { return ChooseAllocator(peerInput, &allocator); }

HRESULT OutputPinBase::ChooseAllocator(IMemInputPin* input, IMemAllocator** chosen) {
    *chosen = nullptr;
    ALLOCATOR_PROPERTIES requested{};
    // What the input pin asks for is a wish; its result does not matter.
    input->GetAllocatorRequirements(&requested);
    // The structure starts zeroed, so a pin that states no requirements leaves alignment 0, which
    // becomes 1 before SizeBuffers sees it.
    if (requested.cbAlign == 0) requested.cbAlign = 1;
    // Sizes the obtained allocator and notifies it as writable; releases it on failure.
    auto offer = [&](HRESULT obtained) {
        // The argument is evaluated before the lambda runs, so *chosen already holds the allocator
        // when it is sized.
        HRESULT result = obtained;
        if (SUCCEEDED(result)) result = SizeBuffers(*chosen, &requested);
        if (SUCCEEDED(result)) result = input->NotifyAllocator(*chosen, FALSE);
        if (FAILED(result) && *chosen != nullptr) {
            (*chosen)->Release();
            *chosen = nullptr;
        }
        return result;
    };
    if (SUCCEEDED(offer(input->GetAllocator(chosen)))) return S_OK;
    // Both offers use the same `requested`, so whatever SizeBuffers changed in it during the first
    // offer is what the second one starts from.
    const HRESULT result = offer(MakeDefaultAllocator(chosen));
    return FAILED(result) ? result : S_OK;
}

HRESULT OutputPinBase::MakeDefaultAllocator(IMemAllocator** result) { return NewMemoryAllocator(result); }

HRESULT OutputPinBase::DropConnect() {
    if (allocator != nullptr) {
        // If decommitting fails, the allocator and peerInput both stay held, and
        // PinBase::Disconnect then leaves the pin connected.
        RETURN_IF_FAILED(allocator->Decommit());
        allocator->Release();
        allocator = nullptr;
    }
    if (peerInput != nullptr) {
        peerInput->Release();
        peerInput = nullptr;
    }
    return S_OK;
}

HRESULT OutputPinBase::Activate() {
    if (allocator == nullptr) return VFW_E_NO_ALLOCATOR;
    return allocator->Commit();
}

HRESULT OutputPinBase::Deactivate() {
    // Cleared before the allocator check, so the error state is reset even on a pin that has no
    // allocator.
    runtimeError = false;
    if (allocator == nullptr) return VFW_E_NO_ALLOCATOR;
    return allocator->Decommit();
}

HRESULT OutputPinBase::GetOutputBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                       DWORD flags) {
    if (allocator == nullptr) return E_NOINTERFACE;
    // Decommitting the allocator in Deactivate also ends a wait in GetBuffer, which then returns a
    // failure.
    return allocator->GetBuffer(sample, start, stop, flags);
}

HRESULT OutputPinBase::PassSample(IMediaSample* sample) {
    if (peerInput == nullptr) return VFW_E_NOT_CONNECTED;
    return peerInput->Receive(sample);
}

HRESULT OutputPinBase::PassEndOfStream() {
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    return peer->EndOfStream();
}

HRESULT OutputPinBase::PassBeginFlush() {
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    return peer->BeginFlush();
}

HRESULT OutputPinBase::PassEndFlush() {
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    return peer->EndFlush();
}

HRESULT OutputPinBase::PassNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    return peer->NewSegment(start, stop, rate);
}
