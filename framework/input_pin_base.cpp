/*
 * Receives samples for a filter and decides whether each may go on. Receive first asks
 * StreamingAllowed, then captures the sample's properties into sampleProps, and finally vets a
 * type change; derived pins read sampleProps afterwards. The flushing and runtimeError flags gate
 * the stream: BeginFlushing and a refused type close it, and EndFlushing and Deactivate open it
 * again. The pin owns one reference to its allocator, which is replaced by NotifyAllocator and
 * given up by DropConnect or the destructor.
 */
#include "framework/input_pin_base.h"

#include "framework/output_pin_base.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"

InputPinBase::InputPinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name)
    : PinBase(filter, pinLock, name, PINDIR_INPUT) {}

InputPinBase::~InputPinBase() {
    // A type captured from the last sample may still be held here.
    ReleaseSampleType();
    if (allocator != nullptr) allocator->Release();
}

HRESULT InputPinBase::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMemInputPin) return HandOutInterface(static_cast<IMemInputPin*>(this), object);
    return PinBase::InnerQueryInterface(iid, object);
}

HRESULT InputPinBase::QueryInterface(REFIID iid, void** object) { return Owner()->QueryInterface(iid, object); }
ULONG InputPinBase::AddRef() { return Owner()->AddRef(); }
ULONG InputPinBase::Release() { return Owner()->Release(); }

HRESULT InputPinBase::GetAllocator(IMemAllocator** result) {
    if (result == nullptr) return E_POINTER;
    CriticalSectionLock lock(*pinLock);
    // Created on first demand and then kept, so repeated calls give the same allocator until
    // another is notified or the pin is disconnected.
    if (allocator == nullptr) RETURN_IF_FAILED(NewMemoryAllocator(&allocator));
    allocator->AddRef();
    *result = allocator;
    return S_OK;
}

HRESULT InputPinBase::NotifyAllocator(IMemAllocator* notified, BOOL) {
    if (notified == nullptr) return E_POINTER;
    CriticalSectionLock lock(*pinLock);
    // Taking the new reference first keeps the allocator alive when the one already held is
    // notified again.
    notified->AddRef();
    if (allocator != nullptr) allocator->Release();
    allocator = notified;
    return S_OK;
}

HRESULT InputPinBase::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT InputPinBase::StreamingAllowed() {
    // The order decides the answer: a pin that is flushing while the filter is stopped returns
    // S_FALSE, not VFW_E_WRONG_STATE. S_FALSE tells the upstream filter to stop sending without
    // treating it as an error.
    if (flushing.load()) return S_FALSE;
    if (ownerFilter->CurrentState() == State_Stopped) return VFW_E_WRONG_STATE;
    if (runtimeError.load()) return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT InputPinBase::Receive(IMediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    const HRESULT allowed = StreamingAllowed();
    if (allowed != S_OK) return allowed;
    RETURN_IF_FAILED(CaptureProperties(sample));
    if ((sampleProps.dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0) {
        // A sample that claims a new type without giving one is refused like a bad type.
        const HRESULT vetted = sampleProps.pMediaType != nullptr ? VetMediaType(sampleProps.pMediaType) : E_POINTER;
        if (vetted != S_OK) {
            // Stays set, so later samples get VFW_E_RUNTIME_ERROR from StreamingAllowed until
            // EndFlushing or Deactivate clears it.
            runtimeError = true;
            ownerFilter->RaiseGraphEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return VFW_E_INVALIDMEDIATYPE;
        }
    }
    return S_OK;
}

HRESULT InputPinBase::CaptureProperties(IMediaSample* sample) {
    // The previous sample's type must go before sampleProps is overwritten, or the last pointer to
    // it would be lost.
    ReleaseSampleType();
    IMediaSample2* sample2 = nullptr;
    if (FAILED(sample->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&sample2)))) {
        // A sample without IMediaSample2 has its properties put together from the single
        // IMediaSample calls, so later code reads sampleProps the same way in both cases.
        BuildProperties(sample);
        return S_OK;
    }
    const HRESULT result = sample2->GetProperties(sizeof sampleProps, reinterpret_cast<BYTE*>(&sampleProps));
    sample2->Release();
    return result;
}

void InputPinBase::BuildProperties(IMediaSample* sample) {
    sampleProps.cbData = sizeof sampleProps;
    sampleProps.dwTypeSpecificFlags = 0;
    sampleProps.dwStreamId = AM_STREAM_MEDIA;
    DWORD flags = 0;
    if (sample->IsDiscontinuity() == S_OK) flags |= AM_SAMPLE_DATADISCONTINUITY;
    if (sample->IsPreroll() == S_OK) flags |= AM_SAMPLE_PREROLL;
    if (sample->IsSyncPoint() == S_OK) flags |= AM_SAMPLE_SPLICEPOINT;
    if (SUCCEEDED(sample->GetTime(&sampleProps.tStart, &sampleProps.tStop))) {
        flags |= AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
    }
    // A sample that answers S_OK announces a new type even when it gives none; Receive
    // then refuses it like a bad type.
    if (sample->GetMediaType(&sampleType) == S_OK) flags |= AM_SAMPLE_TYPECHANGED;
    // Only an alias: sampleType owns the type, and ReleaseSampleType clears both.
    sampleProps.pMediaType = sampleType;
    sampleProps.dwSampleFlags = flags;
    // Set to null first, so that a failed GetPointer does not leave the previous sample's buffer
    // here.
    sampleProps.pbBuffer = nullptr;
    sample->GetPointer(&sampleProps.pbBuffer);
    sampleProps.lActual = sample->GetActualDataLength();
    sampleProps.cbBuffer = sample->GetSize();
}

void InputPinBase::ReleaseSampleType() {
    if (sampleType == nullptr) return;
    // The alias is cleared before the type is freed, so sampleProps never points to freed memory.
    if (sampleProps.pMediaType == sampleType) sampleProps.pMediaType = nullptr;
    DestroyTaskType(sampleType);
    sampleType = nullptr;
}

HRESULT InputPinBase::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
    if (samples == nullptr) return E_POINTER;
    // Without a count pointer the count is simply not reported.
    LONG done = 0;
    HRESULT result = S_OK;
    for (LONG i = 0; i < count; ++i) {
        // The virtual call lets a derived pin's Receive handle each sample.
        result = static_cast<IMemInputPin*>(this)->Receive(samples[i]);
        // S_FALSE stops the batch as a failure does. Example: of three samples the second is
        // refused, so `processed` becomes 1 and the third is not tried.
        if (result != S_OK) break;
        ++done;
    }
    if (processed != nullptr) *processed = done;
    return result;
}

// Answers S_FALSE only if at least one output is connected and every connected downstream pin says
// S_FALSE. With two outputs answering S_FALSE and S_OK the result is S_OK.
HRESULT InputPinBase::ReceiveCanBlock() {
    FilterBase* const filter = ownerFilter;
    const int count = filter->PinCount();
    int connectedOutputs = 0;
    for (int index = 0; index < count; ++index) {
        PinBase* pin = filter->PinAt(index);
        if (pin == nullptr) continue;
        PIN_DIRECTION pinDirection = PINDIR_INPUT;
        RETURN_IF_FAILED(pin->QueryDirection(&pinDirection));
        if (pinDirection != PINDIR_OUTPUT) continue;
        IPin* connected = nullptr;
        if (FAILED(pin->ConnectedTo(&connected))) continue;
        ++connectedOutputs;
        IMemInputPin* input = nullptr;
        const HRESULT found = connected->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
        connected->Release();
        // A downstream pin that cannot be asked counts as one that may block.
        if (FAILED(found)) return S_OK;
        const HRESULT blocks = input->ReceiveCanBlock();
        input->Release();
        if (blocks != S_FALSE) return S_OK;
    }
    // With no connected output there is nobody to vouch for the stream, so the careful answer is
    // that it can block.
    return connectedOutputs == 0 ? S_OK : S_FALSE;
}

HRESULT InputPinBase::Notify(IBaseFilter* sender, Quality) { return sender == nullptr ? E_POINTER : S_OK; }

HRESULT InputPinBase::BeginFlushing() {
    CriticalSectionLock lock(*pinLock);
    flushing = true;
    return S_OK;
}

HRESULT InputPinBase::EndFlushing() {
    CriticalSectionLock lock(*pinLock);
    flushing = false;
    // A flush also ends the error state, so streaming can resume after a refused type.
    runtimeError = false;
    return S_OK;
}

HRESULT InputPinBase::Deactivate() {
    // Cleared before the allocator test, so the error does not outlast the stop even when no
    // allocator was agreed on.
    runtimeError = false;
    if (allocator == nullptr) return VFW_E_NO_ALLOCATOR;
    flushing = false;
    // Pending and later buffer requests upstream now fail, so no new sample arrives.
    return allocator->Decommit();
}

HRESULT InputPinBase::DropConnect() {
    if (allocator == nullptr) return S_OK;
    // Decommit comes before the release, while the pin's reference still keeps the allocator
    // alive. If it fails, the pin keeps the allocator and the error is returned.
    RETURN_IF_FAILED(allocator->Decommit());
    allocator->Release();
    allocator = nullptr;
    return S_OK;
}

HRESULT InputPinBase::ForwardQuality(const Quality& quality) {
    IBaseFilter* const self = ownerFilter->FilterInterface();
    // A quality sink that has been set takes the message in place of the upstream pin. Without one
    // the connected pin is tried, and if that has no IQualityControl the result stays
    // VFW_E_NOT_FOUND.
    if (qualitySink != nullptr) return qualitySink->Notify(self, quality);
    HRESULT result = VFW_E_NOT_FOUND;
    IQualityControl* upstream = nullptr;
    if (peer != nullptr && SUCCEEDED(peer->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&upstream)))) {
        result = upstream->Notify(self, quality);
        upstream->Release();
    }
    return result;
}
