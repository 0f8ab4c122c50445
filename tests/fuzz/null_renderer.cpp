/*
 * Accepts a stream and reports its end: the pin vets the offered type, and its end-of-stream call
 * wakes whoever waits in the filter. The filter owns the pin and shares its critical section with
 * it. The end flag has a separate mutex, so a waiting thread does not hold the filter's lock. Once
 * set the flag stays set, and later waits return at once.
 */
#include "tests/fuzz/null_renderer.h"

#include "framework/task_string.h"
#include "platform/dshow/errors.h"
#include "platform/media/formats/subtitle_format.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/samples/single_pin.h"

namespace {

constexpr CLSID CLSID_NullRenderer = {0x7E57AA03, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

NullRenderer* NullRenderer::Create() {
    auto* renderer = new NullRenderer;
    renderer->AddRef();
    return renderer;
}

// The base is constructed before the lock member, so its constructor may keep this address but
// must not enter the lock.
NullRenderer::NullRenderer() : FilterBase(nullptr, &lock, CLSID_NullRenderer), pin(new NullRendererPin(this, &lock)) {}

NullRenderer::~NullRenderer() { delete pin; }

HRESULT NullRenderer::Stop() {
    CriticalSectionLock guard(lock);
    if (pin->IsConnected()) pin->Deactivate();
    state = State_Stopped;
    return S_OK;
}

HRESULT NullRenderer::FindPin(LPCWSTR id, IPin** found) { return FindSinglePin(pin, id, found); }

PinBase* NullRenderer::PinAt(int index) { return index == 0 ? pin : nullptr; }

IPin* NullRenderer::Input() { return pin; }

bool NullRenderer::WaitForEnd(std::chrono::milliseconds timeout) {
    // The predicate covers an end that came before the wait and wakeups without cause; a timeout
    // gives false.
    std::unique_lock<std::mutex> guard(endLock);
    return endArrived.wait_for(guard, timeout, [this] { return ended; });
}

void NullRenderer::Ended() {
    {
        // Set under the mutex, or a waiter between its check and its sleep could miss the
        // notification.
        std::lock_guard<std::mutex> guard(endLock);
        ended = true;
    }
    endArrived.notify_all();
}

NullRendererPin::NullRendererPin(NullRenderer* filter, CriticalSection* lock)
    : InputPinBase(filter, lock, u"In"), renderer(filter) {}

HRESULT NullRendererPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    // Tested first, since the major type alone could let this subtype through.
    if (type->subtype == MEDIASUBTYPE_LumoraPictureTimes) return S_FALSE;
    return type->majortype == MEDIATYPE_Audio || type->majortype == MEDIATYPE_Video || IsSubtitleMediaType(*type) ? S_OK : S_FALSE;
}

HRESULT NullRendererPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    *types = MediaTypeEnumerator::Create({});
    return S_OK;
}

HRESULT NullRendererPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }

HRESULT NullRendererPin::EndOfStream() {
    renderer->Ended();
    return S_OK;
}
