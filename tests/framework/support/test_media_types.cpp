/*
 * Builds media types as records that own their data, and lists them through a COM enumerator. The
 * builders fill a structure that points at a local format block, and RecordOf copies it before
 * that block goes out of scope. Clones of an enumerator share one constant list but keep separate
 * positions, and callers of Next get task-memory copies that they own.
 */
#include "tests/framework/support/test_media_types.h"

#include "platform/com/task_memory.h"
#include "platform/dshow/wave_format.h"

namespace {

TypeRecord RecordOf(const AM_MEDIA_TYPE& type) {
    auto record = std::make_unique<MediaTypeRecord>();
    AssignFrom(record.get(), &type);
    return record;
}

}  // namespace

TypeRecord AudioType(WORD formatTag, WORD bitsPerSample, WORD channels, DWORD samplesPerSecond) {
    WAVEFORMATEX wave{};
    wave.wFormatTag = formatTag;
    wave.nChannels = channels;
    wave.nSamplesPerSec = samplesPerSecond;
    wave.wBitsPerSample = bitsPerSample;
    // One block holds a sample for every channel: 2 channels of 16 bits give 4 bytes, and at 44100
    // samples per second that makes 176400 bytes per second.
    wave.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    wave.nAvgBytesPerSec = samplesPerSecond * wave.nBlockAlign;
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Audio;
    // Any tag other than IEEE float gets the PCM subtype.
    type.subtype = formatTag == WAVE_FORMAT_IEEE_FLOAT ? MEDIASUBTYPE_IEEE_FLOAT : MEDIASUBTYPE_PCM;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = wave.nBlockAlign;
    type.formattype = FORMAT_WaveFormatEx;
    type.cbFormat = sizeof wave;
    // Points into this stack frame, so the type is valid only until the function returns; the
    // record made from it is not tied to the frame.
    type.pbFormat = reinterpret_cast<BYTE*>(&wave);
    return RecordOf(type);
}

TypeRecord VideoType() {
    BYTE format[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB32;
    type.formattype = FORMAT_VideoInfo;
    type.cbFormat = sizeof format;
    type.pbFormat = format;
    return RecordOf(type);
}

TypeRecord MajorTypeOnly(const GUID& major) {
    auto record = std::make_unique<MediaTypeRecord>();
    record->majortype = major;
    return record;
}

TypeRecord CopyType(const AM_MEDIA_TYPE& type) { return RecordOf(type); }

AM_MEDIA_TYPE* CopyToTaskType(const AM_MEDIA_TYPE& source) {
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy == nullptr) return nullptr;
    // The outer structure is freed when the copy fails, so the caller gets either a complete type
    // or null.
    if (FAILED(DeepCopyType(copy, &source))) {
        CoTaskMemFree(copy);
        return nullptr;
    }
    return copy;
}

TypeListEnumerator* TypeListEnumerator::Create(const std::vector<const AM_MEDIA_TYPE*>& types) {
    auto list = std::make_shared<TypeList>();
    // The list holds copies, so the caller's types need not outlive this call.
    for (const AM_MEDIA_TYPE* type : types) list->push_back(RecordOf(*type));
    return new TypeListEnumerator(std::move(list));
}

HRESULT TypeListEnumerator::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IEnumMediaTypes) {
        *object = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TypeListEnumerator::AddRef() { return ++refCount; }

ULONG TypeListEnumerator::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT TypeListEnumerator::Next(ULONG wanted, AM_MEDIA_TYPE** out, ULONG* fetched) {
    ULONG count = 0;
    while (count < wanted && position < types->size()) out[count++] = CopyToTaskType(*(*types)[position++]);
    if (fetched != nullptr) *fetched = count;
    // Fewer than wanted is S_FALSE: with three types and position 2, a request for two gives one
    // type, a fetched count of 1 and S_FALSE. The next call gives none.
    return count == wanted ? S_OK : S_FALSE;
}

HRESULT TypeListEnumerator::Skip(ULONG count) {
    position += count;
    // Landing exactly on the end is still S_OK. With three types and position 1, skipping 2
    // succeeds, while skipping 5 is cut back to position 3 and answers S_FALSE.
    if (position <= types->size()) return S_OK;
    position = types->size();
    return S_FALSE;
}

HRESULT TypeListEnumerator::Reset() {
    position = 0;
    return S_OK;
}

HRESULT TypeListEnumerator::Clone(IEnumMediaTypes** copy) {
    // The clone starts with one reference for the caller and continues from the current position;
    // afterwards the two move independently.
    auto* clone = new TypeListEnumerator(types);
    clone->position = position;
    *copy = clone;
    return S_OK;
}
