// The framework's owned copy of a media type. A record owns its format block (task memory)
// and one reference on pUnk; the operations below are the only ones used on media types.
#pragma once

#include "platform/dshow/media_type.h"

// Defaults: every field zero except fixed-size samples and a sample size of 1.
void InitDefault(AM_MEDIA_TYPE* record);

// Copies every field and a fresh format block into `target`, whose old contents are
// overwritten, not released. E_OUTOFMEMORY leaves `target` without format block and pUnk.
HRESULT DeepCopyType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);

// Frees the format block and releases pUnk; the record stays usable.
void ReleaseTypeBody(AM_MEDIA_TYPE* record);

// For a record that is itself task memory (from an enumerator or a sample): releases its
// body and frees it. Null does nothing.
void DestroyTaskType(AM_MEDIA_TYPE* record);

// Replaces the record's contents by a copy of `source`; nothing happens when they are the
// same record. E_OUTOFMEMORY when the copy fails.
HRESULT AssignFrom(AM_MEDIA_TYPE* record, const AM_MEDIA_TYPE* source);

// Major, sub and format type, format length and format bytes equal.
bool SameType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

// Major type or format type unset.
bool IsPartial(const AM_MEDIA_TYPE& record);

// Every GUID the pattern sets matches; a set format type also needs an equal format block.
bool MatchesPattern(const AM_MEDIA_TYPE& record, const AM_MEDIA_TYPE& pattern);

// A record that lives inside another object: initialised to the defaults, body released
// when it goes.
class MediaTypeRecord : public AM_MEDIA_TYPE {
public:
    MediaTypeRecord() { InitDefault(this); }
    ~MediaTypeRecord() { ReleaseTypeBody(this); }
    MediaTypeRecord(const MediaTypeRecord&) = delete;
    MediaTypeRecord& operator=(const MediaTypeRecord&) = delete;
};

static_assert(sizeof(MediaTypeRecord) == sizeof(AM_MEDIA_TYPE), "a record has the layout of the platform type");
