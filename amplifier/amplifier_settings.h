// The amplifier's private settings interface: an integer setting with a default, and a mode
// of 0 or 1. The settings only change what this interface reports and what persistence
// stores; nothing in the audio path reads them. Graph-building thread.
#pragma once

#include "amplifier/amplifier_ids.h"
#include "platform/com/unknown.h"

class IAmplifierSettings : public IUnknown {
public:
    virtual HRESULT GetSetting(LONG* setting) = 0;
    // Any value is accepted.
    virtual HRESULT SetSetting(LONG setting) = 0;
    // Back to the default, 10.
    virtual HRESULT ResetSetting() = 0;
    // E_INVALIDARG for anything but 0 or 1, with nothing changed.
    virtual HRESULT SetMode(LONG mode) = 0;
    virtual HRESULT GetMode(LONG* mode) = 0;

protected:
    ~IAmplifierSettings() = default;
};
