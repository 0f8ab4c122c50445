// Quality messages: a renderer tells upstream filters that it is falling behind; and what a
// video renderer reports of how well it keeps up.
#pragma once

#include "platform/dshow/filter.h"

constexpr IID IID_IQualityControl = {0x56A868A5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IQualProp = {0x1BD0ECB0, 0xF8E2, 0x11CE, {0xAA, 0xC6, 0x00, 0x20, 0xAF, 0x0B, 0x99, 0xA3}};

enum QualityMessageType : int32_t { Famine = 0, Flood = 1 };

struct Quality {
    QualityMessageType Type;
    LONG Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

class IQualityControl : public IUnknown {
public:
    virtual HRESULT Notify(IBaseFilter* sender, Quality quality) = 0;
    // The sink is kept without a reference.
    virtual HRESULT SetSink(IQualityControl* sink) = 0;

protected:
    ~IQualityControl() = default;
};

class IQualProp : public IUnknown {
public:
    // Frames the renderer dropped rather than show them late (or that were never shown).
    virtual HRESULT get_FramesDroppedInRenderer(int* frames) = 0;

protected:
    ~IQualProp() = default;
};
