// Quality messages: a renderer tells upstream filters that it is falling behind.
#pragma once

#include "platform/dshow/filter.h"

constexpr IID IID_IQualityControl = {0x56A868A5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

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
