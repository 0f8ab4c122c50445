/*
 * Connects the output side of the filter to its hooks and supplies seeking. Connection events and
 * buffer sizing go to the filter, with the base class adding its own part, while quality messages
 * travel back towards the input pin. The seeking object is created on the first request for it and
 * then kept until the pin is destroyed.
 */
#include "framework/transform_output_pin_base.h"

#include "framework/task_string.h"
#include "framework/transform_filter_base.h"
#include "framework/transform_input_pin_base.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/seeking.h"

HRESULT NewSeekingPassThru(IUnknown* outer, BOOL renderer, IPin* pin, IUnknown** passThru) {
    *passThru = nullptr;
    IUnknown* object = nullptr;
    // COM requires an aggregated object to be requested as IUnknown; the result is its inner
    // unknown, which controls its lifetime.
    RETURN_IF_FAILED(CoCreateInstance(CLSID_SeekingPassThru, outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&object)));
    ISeekingPassThru* seeking = nullptr;
    HRESULT result = object->QueryInterface(IID_ISeekingPassThru, reinterpret_cast<void**>(&seeking));
    if (SUCCEEDED(result)) {
        result = seeking->Init(renderer, pin);
        // In an aggregate this interface counts on the outer object, so releasing it here returns
        // the outer's reference and leaves `object` alive.
        seeking->Release();
    }
    if (FAILED(result)) {
        // Drops the only reference to the inner unknown, so a pass-through that failed to
        // initialise does not outlive the call.
        object->Release();
        return result;
    }
    *passThru = object;
    return S_OK;
}

TransformOutputPinBase::TransformOutputPinBase(TransformFilterBase* filter, LPCWSTR name)
    : OutputPinBase(filter, &filter->FilterLock(), name), transformFilter(filter) {}

TransformOutputPinBase::~TransformOutputPinBase() {
    if (seekingPassThru != nullptr) seekingPassThru->Release();
}

HRESULT TransformOutputPinBase::InnerQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IMediaPosition || iid == IID_IMediaSeeking) {
        if (seekingPassThru == nullptr) {
            // A failure leaves seekingPassThru null, so the next request tries again.
            RETURN_IF_FAILED(NewSeekingPassThru(Owner(), FALSE, transformFilter->InputPin(), &seekingPassThru));
        }
        // Asks the inner unknown, which answers for itself; a delegating interface would send the
        // lookup back to this pin's owner.
        return seekingPassThru->QueryInterface(iid, object);
    }
    return OutputPinBase::InnerQueryInterface(iid, object);
}

HRESULT TransformOutputPinBase::VetConnect(IPin* pin) {
    if (!transformFilter->InputPin()->IsConnected()) return E_UNEXPECTED;
    RETURN_IF_FAILED(transformFilter->VetConnect(PINDIR_OUTPUT, pin));
    return OutputPinBase::VetConnect(pin);
}

HRESULT TransformOutputPinBase::DropConnect() {
    // The hook's result is ignored, so the base class disconnects in any case.
    transformFilter->DropConnect(PINDIR_OUTPUT);
    return OutputPinBase::DropConnect();
}

HRESULT TransformOutputPinBase::AdoptMediaType(const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(PinBase::AdoptMediaType(type));
    return transformFilter->AdoptMediaType(PINDIR_OUTPUT, type);
}

HRESULT TransformOutputPinBase::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) {
    return transformFilter->SizeBuffers(allocator, requested);
}

HRESULT TransformOutputPinBase::Notify(IBaseFilter*, Quality quality) {
    const HRESULT result = transformFilter->AdjustQuality(quality);
    // Only S_FALSE is forwarded; S_OK and failures from the filter go back to the sender.
    if (result == S_FALSE) return transformFilter->InputPin()->ForwardQuality(quality);
    return result;
}

HRESULT TransformOutputPinBase::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Out", id); }
