// IPersistStream for an object that saves a few integers: a version number first, then the
// object's own fields, each as fixed-width UTF-16 text ("%011d " without terminator, 24
// bytes). The containing object supplies QueryInterface, AddRef, Release and GetClassID.
#pragma once

#include "platform/dshow/persist.h"

class PersistStreamBase : public IPersistStream {
public:
    // Bytes of one integer field.
    static constexpr ULONG kIntTextBytes = 24;

    HRESULT IsDirty() override;
    // The stream stays the caller's; E_POINTER without one, with nothing changed.
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    // E_POINTER without *size.
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;

    // Writes one field; the result of the stream's Write.
    static HRESULT WriteIntText(IStream* stream, LONG value);
    // Reads one field. A failing read stores its failure in *result and returns 0; text that
    // is not an integer field, or a stream that ends inside one, gives
    // VFW_E_INVALID_FILE_FORMAT and 0.
    static LONG ReadIntText(IStream* stream, HRESULT* result);

protected:
    PersistStreamBase() = default;
    ~PersistStreamBase() = default;

    virtual LONG PersistVersion() { return 0; }
    virtual LONG MaxPersistSize() { return 0; }
    virtual HRESULT SaveFields(IStream*) { return S_OK; }
    virtual HRESULT LoadFields(IStream*) { return S_OK; }

    LONG loadedVersion = 0;
    BOOL dirty = FALSE;
};
