/*
 * Puts the gain stage into a DirectShow graph as a filter that rewrites each sample's buffer where
 * it lies. The media type adopted at connection becomes streamFormat, which then decides how
 * ModifySample reads every buffer, so it has to be captured before samples flow. ModifySample also
 * feeds the meter: the gain crosses threads through the atomic lastGain, the samples before and
 * after through the tap, and the meter methods read those instead of the stage. Setting and mode
 * travel only between the settings interface and the persisted stream.
 */
#include "amplifier/amplifier_filter.h"

#include <cmath>
#include <limits>
#include <new>

#include "amplifier/buffer_processing.h"
#include "amplifier/gain_stage.h"
#include "amplifier/input_type.h"
#include "framework/in_place_input_pin.h"
#include "framework/in_place_output_pin.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"

namespace {

// Bytes of one sample across the channels, such as 2 * 2 = 4 for 16-bit stereo. A format without a
// positive size and channel count gives 0, which ModifySample tests before dividing by it.
size_t FrameBytesOf(const StreamFormat& format) {
    if (format.bytesPerSample <= 0 || format.channelCount <= 0) return 0;
    return static_cast<size_t>(format.bytesPerSample) * static_cast<size_t>(format.channelCount);
}

}  // namespace

IUnknown* CreateAmplifier(IUnknown* outer, HRESULT* result) {
    // With nothrow, exhausted memory gives the null tested below; a plain new would throw out of a
    // function that reports failure by its result.
    AmplifierFilter* const filter = new (std::nothrow) AmplifierFilter(outer);
    if (filter == nullptr) {
        if (result != nullptr) *result = E_OUTOFMEMORY;
        return nullptr;
    }
    return filter->InnerUnknown();
}

// NaN marks that no buffer has been amplified yet; GetGain turns it into S_FALSE.
AmplifierFilter::AmplifierFilter(IUnknown* outer)
    : InPlaceTransformFilter(outer, CLSID_AmplifierFilter, true), lastGain(std::numeric_limits<double>::quiet_NaN()) {}

HRESULT AmplifierFilter::InnerQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IAmplifierSettings) return HandOutInterface(static_cast<IAmplifierSettings*>(this), object);
    if (iid == IID_ISpecifyPropertyPages) return HandOutInterface(static_cast<ISpecifyPropertyPages*>(this), object);
    if (iid == IID_IPersistStream) return HandOutInterface(static_cast<IPersistStream*>(this), object);
    if (iid == IID_IAmplifierMeter) return HandOutInterface(static_cast<IAmplifierMeter*>(this), object);
    return InPlaceTransformFilter::InnerQueryInterface(iid, object);
}

// One override serves the IUnknown part of every inherited interface. Going through the owner
// gives an aggregated filter its outer object's identity and reference count, while
// InnerQueryInterface does the actual lookup.
HRESULT AmplifierFilter::QueryInterface(REFIID iid, void** object) { return Owner()->QueryInterface(iid, object); }
ULONG AmplifierFilter::AddRef() { return Owner()->AddRef(); }
ULONG AmplifierFilter::Release() { return Owner()->Release(); }

HRESULT AmplifierFilter::GetClassID(CLSID* classId) {
    if (classId == nullptr) return E_POINTER;
    *classId = CLSID_AmplifierFilter;
    return S_OK;
}

const FilterRegistration* AmplifierFilter::RegistrationInfo() { return nullptr; }

// Connections happen only while stopped; a type vetted while streaming was announced on a
// sample, and its samples would be processed in the layout captured at connection.
HRESULT AmplifierFilter::VetInputType(const AM_MEDIA_TYPE* type) {
    // The leading :: selects the free function; without it the call would find this method again
    // and recurse.
    if (CurrentState() == State_Stopped || inputPin == nullptr || !inputPin->IsConnected()) return ::VetInputType(type);
    return VetAnnouncedType(type, inputPin->MediaType());
}

HRESULT AmplifierFilter::VetTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) { return S_OK; }

HRESULT AmplifierFilter::ProposeMediaType(int, AM_MEDIA_TYPE*) { return E_UNEXPECTED; }

HRESULT AmplifierFilter::AdoptMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    // Captured ahead of the early returns below, so the format is current even when no
    // reconnection follows.
    CaptureStreamFormat(*type, &streamFormat);
    InPlaceTransformFilter::AdoptMediaType(direction, type);
    if (inputPin == nullptr || !inputPin->IsConnected() || !outputPin->IsConnected()) return S_OK;
    FILTER_INFO info;
    // The graph pointer comes back with a reference added, which the Release below gives up.
    QueryFilterInfo(&info);
    if (info.pGraph == nullptr) return S_OK;
    // Only a new output type can differ from what the input agreed to; equal types need no
    // reconnection, so the graph isn't asked again once both sides match.
    if (direction == PINDIR_OUTPUT && !SameType(*type, inputPin->MediaType())) {
        // Whatever the graph answers, the output connection stands.
        info.pGraph->Reconnect(inputPin);
    }
    info.pGraph->Release();
    return S_OK;
}

HRESULT AmplifierFilter::ModifySample(IMediaSample* sample) {
    if (sample == nullptr) return E_POINTER;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    LONG length = sample->GetActualDataLength();
    // Never past the buffer, whatever the actual length claims.
    const LONG size = sample->GetSize();
    if (length > size) length = size;
    // Without a buffer the length drops to 0, so neither the tap nor the stage is given bytes to
    // touch.
    if (data == nullptr) length = 0;
    const size_t frameBytes = FrameBytesOf(streamFormat);
    // Rounds down to whole frames for the tap: 1003 bytes of 4-byte frames give 250 * 4 = 1000.
    // ProcessBuffer still receives all 1003.
    const size_t wholeFrames = frameBytes == 0 ? 0 : static_cast<size_t>(length) / frameBytes * frameBytes;
    // The input has to be offered to the tap before ProcessBuffer overwrites it. EndBuffer follows
    // only when this buffer was kept, with the same size, so that the two copies stay paired.
    const bool kept = tap.BeginBuffer(data, wholeFrames);
    ProcessBuffer(streamFormat, data, length);
    if (kept) tap.EndBuffer(data, wholeFrames);
    // Relaxed order is enough, since readers take this one value and infer nothing about other
    // data from it.
    lastGain.store(StageGain(), std::memory_order_relaxed);
    return S_OK;
}

HRESULT AmplifierFilter::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    pages->cElems = 1;
    // COM task memory, because the caller frees the array with CoTaskMemFree.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_AmplifierPropertyPage;
    return S_OK;
}

HRESULT AmplifierFilter::GetSetting(LONG* value) {
    if (value == nullptr) return E_POINTER;
    CriticalSectionLock lock(settingsLock);
    *value = setting;
    return S_OK;
}

HRESULT AmplifierFilter::SetSetting(LONG value) {
    CriticalSectionLock lock(settingsLock);
    setting = value;
    dirty = TRUE;
    return S_OK;
}

HRESULT AmplifierFilter::ResetSetting() {
    CriticalSectionLock lock(settingsLock);
    setting = defaultSetting;
    dirty = TRUE;
    return S_OK;
}

HRESULT AmplifierFilter::SetMode(LONG value) {
    // Tested before anything is written, so a refused value leaves both mode and the dirty flag
    // alone.
    if (value < 0 || value > 1) return E_INVALIDARG;
    mode = value;
    dirty = TRUE;
    return S_OK;
}

HRESULT AmplifierFilter::GetMode(LONG* value) {
    if (value == nullptr) return E_POINTER;
    *value = mode;
    return S_OK;
}

// Two fields of the persistence base's integer form.
LONG AmplifierFilter::MaxPersistSize() { return 2 * static_cast<LONG>(kIntTextBytes); }

// Setting comes first, then mode; LoadFields reads in the same order, so the two must change
// together, along with MaxPersistSize.
HRESULT AmplifierFilter::SaveFields(IStream* stream) {
    RETURN_IF_FAILED(WriteIntText(stream, setting));
    RETURN_IF_FAILED(WriteIntText(stream, mode));
    return S_OK;
}

HRESULT AmplifierFilter::LoadFields(IStream* stream) {
    HRESULT result = S_OK;
    // Each value is stored as read, also the 0 of a failed read.
    setting = ReadIntText(stream, &result);
    // A failed first read ends here, leaving mode as it was although setting has already been
    // replaced.
    RETURN_IF_FAILED(result);
    mode = ReadIntText(stream, &result);
    RETURN_IF_FAILED(result);
    return S_OK;
}

HRESULT AmplifierFilter::GetGain(double* gain) {
    if (gain == nullptr) return E_POINTER;
    const double last = lastGain.load(std::memory_order_relaxed);
    // Returns before the write, so the caller's variable keeps its value.
    if (std::isnan(last)) return S_FALSE;
    *gain = last;
    return S_OK;
}

HRESULT AmplifierFilter::GetStreamFormat(WAVEFORMATEX* format) {
    if (format == nullptr) return E_POINTER;
    if (inputPin == nullptr || !inputPin->IsConnected()) return VFW_E_NOT_CONNECTED;
    // Also the block alignment. 48000 Hz stereo with 2-byte samples gives 4 bytes a frame, 48000 *
    // 4 = 192000 bytes a second and 2 * 8 = 16 bits.
    const auto frameBytes = static_cast<WORD>(FrameBytesOf(streamFormat));
    *format = WAVEFORMATEX{streamFormat.formatTag,
                           static_cast<WORD>(streamFormat.channelCount),
                           static_cast<DWORD>(streamFormat.samplesPerSecond),
                           static_cast<DWORD>(streamFormat.samplesPerSecond) * frameBytes,
                           frameBytes,
                           static_cast<WORD>(streamFormat.bytesPerSample * 8),
                           0};
    return S_OK;
}

HRESULT AmplifierFilter::KeepSamples(BOOL keep) {
    // Compared with FALSE because a BOOL may carry any nonzero value for true.
    tap.Keep(keep != FALSE);
    return S_OK;
}

HRESULT AmplifierFilter::ReadSamples(BYTE* input, BYTE* output, LONG capacity, LONG* length) {
    if (input == nullptr || output == nullptr || length == nullptr) return E_POINTER;
    // Has to come before the cast to size_t below, where a capacity of -1 would turn into an
    // enormous one.
    if (capacity < 0) return E_INVALIDARG;
    *length = static_cast<LONG>(tap.Read(input, output, static_cast<size_t>(capacity), FrameBytesOf(streamFormat)));
    return S_OK;
}
