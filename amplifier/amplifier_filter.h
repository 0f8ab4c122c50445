// The amplifier filter: the one-input, one-output in-place audio filter the player puts into
// every graph. It accepts PCM and IEEE-float wave formats, offers its output the same type,
// and amplifies every buffer where it lies through the gain stage. Around that it offers its
// class id, IAmplifierSettings, ISpecifyPropertyPages, stream persistence of its settings
// (version 0, then setting and mode, 72 bytes at most) and IAmplifierMeter, which shows what
// the stage does without touching its state from another thread.
#pragma once

#include <atomic>

#include "amplifier/amplifier_meter.h"
#include "amplifier/amplifier_settings.h"
#include "amplifier/sample_tap.h"
#include "amplifier/stream_format.h"
#include "framework/in_place_transform_filter.h"
#include "framework/persist_stream_base.h"
#include "platform/com/critical_section.h"
#include "platform/dshow/setup.h"

class AmplifierFilter final : public InPlaceTransformFilter,
                              public ISpecifyPropertyPages,
                              public IAmplifierSettings,
                              public PersistStreamBase,
                              public IAmplifierMeter {
public:
    // IAmplifierSettings, ISpecifyPropertyPages, IPersistStream and IAmplifierMeter, then the
    // filter's.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    // Forwarded to the owner.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // For IBaseFilter and IPersistStream alike.
    HRESULT GetClassID(CLSID* classId) override;

    const FilterRegistration* RegistrationInfo() override;
    // The accepted wave formats; while streaming (a type announced on a sample) only those
    // with the connected layout. Any thread.
    HRESULT VetInputType(const AM_MEDIA_TYPE* type) override;
    HRESULT VetTransform(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;
    HRESULT ProposeMediaType(int position, AM_MEDIA_TYPE* type) override;
    // Captures the stream format from either pin's type; with both pins connected, a new
    // output type unlike the input's has the graph reconnect the input. S_OK with a type.
    HRESULT AdoptMediaType(PIN_DIRECTION direction, const AM_MEDIA_TYPE* type) override;
    // Amplifies the sample in place, at most its size whatever its actual length claims, and
    // leaves the gain and (while kept) the samples for the meter. Always S_OK for a sample.
    // Streaming thread, under the receive lock.
    HRESULT ModifySample(IMediaSample* sample) override;

    // One id, CLSID_AmplifierPropertyPage, in task memory owned by the caller.
    HRESULT GetPages(CAUUID* pages) override;

    HRESULT GetSetting(LONG* value) override;
    HRESULT SetSetting(LONG value) override;
    HRESULT ResetSetting() override;
    HRESULT SetMode(LONG value) override;
    HRESULT GetMode(LONG* value) override;

    LONG MaxPersistSize() override;
    HRESULT SaveFields(IStream* stream) override;
    HRESULT LoadFields(IStream* stream) override;

    HRESULT GetGain(double* gain) override;
    HRESULT GetStreamFormat(WAVEFORMATEX* format) override;
    HRESULT KeepSamples(BOOL keep) override;
    HRESULT ReadSamples(BYTE* input, BYTE* output, LONG capacity, LONG* length) override;

private:
    friend IUnknown* CreateAmplifier(IUnknown* outer, HRESULT* result);

    explicit AmplifierFilter(IUnknown* outer);
    ~AmplifierFilter() override = default;

    LONG defaultSetting = 10;
    LONG setting = 10;
    LONG mode = 0;
    // Written while connecting, when no samples flow; read by the streaming thread.
    StreamFormat streamFormat;
    CriticalSection settingsLock;
    // The stage's gain after the last buffer, for readers on other threads; NaN before one.
    std::atomic<double> lastGain;
    SampleTap tap;
};

// A new amplifier aggregated in `outer` (or alone). Returns its non-delegating unknown with
// a reference count of 0: the caller takes the first reference through QueryInterface.
// Null when memory is exhausted, and then E_OUTOFMEMORY in *result when given; otherwise
// *result is left as it was.
IUnknown* CreateAmplifier(IUnknown* outer, HRESULT* result);
