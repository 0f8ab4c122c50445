/*
 * Copies, compares and releases media types, treating a record as the owner of a format block in
 * task memory and of one reference on pUnk. AssignFrom chains ReleaseTypeBody and DeepCopyType,
 * and DestroyTaskType adds the freeing of the record itself. SameType and MatchesPattern share one
 * format block test.
 */
#include "framework/media_type_record.h"

#include <cstring>

#include "platform/com/task_memory.h"

namespace {

bool SameFormatBlock(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    if (a.cbFormat != b.cbFormat) return false;
    // With length zero memcmp is skipped, so pbFormat may then be null.
    return a.cbFormat == 0 || std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

}  // namespace

void InitDefault(AM_MEDIA_TYPE* record) {
    *record = AM_MEDIA_TYPE{};
    record->bFixedSizeSamples = TRUE;
    record->lSampleSize = 1;
}

HRESULT DeepCopyType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    *target = *source;
    // The assignment above copied the source's pointers, so the records share them until the block
    // is replaced here and pUnk gains its own reference below.
    if (source->cbFormat != 0) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (target->pbFormat == nullptr) {
            // No reference was added on pUnk yet. Clearing it with the length keeps a later
            // ReleaseTypeBody from releasing what belongs to the source.
            target->cbFormat = 0;
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    }
    if (target->pUnk != nullptr) target->pUnk->AddRef();
    return S_OK;
}

void ReleaseTypeBody(AM_MEDIA_TYPE* record) {
    if (record->cbFormat != 0) {
        CoTaskMemFree(record->pbFormat);
        record->cbFormat = 0;
        record->pbFormat = nullptr;
    }
    if (record->pUnk != nullptr) {
        record->pUnk->Release();
        record->pUnk = nullptr;
    }
}

void DestroyTaskType(AM_MEDIA_TYPE* record) {
    if (record == nullptr) return;
    ReleaseTypeBody(record);
    CoTaskMemFree(record);
}

HRESULT AssignFrom(AM_MEDIA_TYPE* record, const AM_MEDIA_TYPE* source) {
    // Releasing first would destroy the source when both are one record.
    if (record == source) return S_OK;
    ReleaseTypeBody(record);
    return FAILED(DeepCopyType(record, source)) ? E_OUTOFMEMORY : S_OK;
}

bool SameType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype &&
           SameFormatBlock(a, b);
}

bool IsPartial(const AM_MEDIA_TYPE& record) {
    return record.majortype == GUID_NULL || record.formattype == GUID_NULL;
}

bool MatchesPattern(const AM_MEDIA_TYPE& record, const AM_MEDIA_TYPE& pattern) {
    if (pattern.majortype != GUID_NULL && pattern.majortype != record.majortype) return false;
    if (pattern.subtype != GUID_NULL && pattern.subtype != record.subtype) return false;
    if (pattern.formattype != GUID_NULL) {
        return pattern.formattype == record.formattype && SameFormatBlock(record, pattern);
    }
    return true;
}
