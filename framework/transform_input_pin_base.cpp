/*
 * Takes calls from the upstream filter and passes them to the TransformFilterBase, combining its
 * hooks with the checks of InputPinBase. A sample goes through the base Receive first and then to
 * ProcessReceived; end of stream must pass StreamingAllowed. Flushes require both pins to be
 * connected.
 */
#include "framework/transform_input_pin_base.h"

#include "framework/task_string.h"
#include "framework/transform_filter_base.h"
#include "framework/transform_output_pin_base.h"
#include "platform/dshow/errors.h"

TransformInputPinBase::TransformInputPinBase(TransformFilterBase* filter, LPCWSTR name)
    : InputPinBase(filter, &filter->FilterLock(), name), transformFilter(filter) {}

HRESULT TransformInputPinBase::VetConnect(IPin* pin) {
    RETURN_IF_FAILED(transformFilter->VetConnect(PINDIR_INPUT, pin));
    return VetDirection(pin);
}

HRESULT TransformInputPinBase::DropConnect() {
    // The hook's result is ignored, so it cannot prevent the base class from disconnecting.
    transformFilter->DropConnect(PINDIR_INPUT);
    return InputPinBase::DropConnect();
}

HRESULT TransformInputPinBase::AdoptMediaType(const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(PinBase::AdoptMediaType(type));
    return transformFilter->AdoptMediaType(PINDIR_INPUT, type);
}

HRESULT TransformInputPinBase::StreamingAllowed() {
    if (!transformFilter->OutputPin()->IsConnected()) return VFW_E_NOT_CONNECTED;
    return InputPinBase::StreamingAllowed();
}

HRESULT TransformInputPinBase::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }

HRESULT TransformInputPinBase::Receive(IMediaSample* sample) {
    CriticalSectionLock lock(transformFilter->ReceiveLock());
    HRESULT result = InputPinBase::Receive(sample);
    // Only S_OK lets the sample through. Another success code such as S_FALSE goes back to the
    // caller without processing.
    if (result == S_OK) result = transformFilter->ProcessReceived(sample);
    // Runs for refused samples too, and still under the receive lock.
    ReleaseSampleType();
    return result;
}

HRESULT TransformInputPinBase::EndOfStream() {
    CriticalSectionLock lock(transformFilter->ReceiveLock());
    const HRESULT result = StreamingAllowed();
    if (result != S_OK) return result;
    return transformFilter->HandleEndOfStream();
}

bool TransformInputPinBase::BothPinsConnected() const {
    return IsConnected() && transformFilter->OutputPin()->IsConnected();
}

HRESULT TransformInputPinBase::BeginFlush() {
    CriticalSectionLock lock(transformFilter->FilterLock());
    if (!BothPinsConnected()) return VFW_E_NOT_CONNECTED;
    // This pin enters flushing before the call goes downstream and EndFlush leaves it only
    // afterwards, so its own flush encloses the downstream one.
    BeginFlushing();
    return transformFilter->HandleBeginFlush();
}

HRESULT TransformInputPinBase::EndFlush() {
    CriticalSectionLock lock(transformFilter->FilterLock());
    if (!BothPinsConnected()) return VFW_E_NOT_CONNECTED;
    // If the downstream call fails, EndFlushing is not reached and the pin stays in flushing.
    RETURN_IF_FAILED(transformFilter->HandleEndFlush());
    EndFlushing();
    return S_OK;
}

HRESULT TransformInputPinBase::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return transformFilter->HandleNewSegment(start, stop, rate);
}
