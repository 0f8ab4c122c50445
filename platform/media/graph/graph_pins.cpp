/*
 * Helpers that walk the pins of a filter graph: from a filter to its pins, from a pin to its peer
 * or owner, and from a renderer to the seeking interface upstream of it. Null arguments and failed
 * calls give an empty result rather than an error code.
 */
#include "platform/media/graph/detail/graph_pins.h"

std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> enumerator;
    if (filter == nullptr || FAILED(filter->EnumPins(enumerator.Put()))) return pins;
    ComPtr<IPin> pin;
    while (enumerator->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION found = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) pins.push_back(pin);
    }
    return pins;
}

ComPtr<IPin> PeerOf(IPin* pin) {
    ComPtr<IPin> peer;
    if (pin == nullptr || FAILED(pin->ConnectedTo(peer.Put()))) peer.Reset();
    return peer;
}

ComPtr<IBaseFilter> FilterOf(IPin* pin) {
    PIN_INFO info{};
    if (pin == nullptr || FAILED(pin->QueryPinInfo(&info))) return {};
    // QueryPinInfo adds a reference to the filter it reports; Adopt takes that one over, so it is
    // released with the returned pointer.
    return ComPtr<IBaseFilter>::Adopt(info.pFilter);
}

ComPtr<IMediaSeeking> RendererUpstreamSeeking(IBaseFilter* filter) {
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IEnumPins> enumerator;
    if (filter == nullptr || FAILED(filter->EnumPins(enumerator.Put()))) return seeking;
    ComPtr<IPin> pin;
    while (enumerator->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        const ComPtr<IPin> peer = PeerOf(pin.Get());
        // Unconnected pins are passed over, so a spare output does not rule the filter out as a
        // renderer.
        if (!peer || FAILED(pin->QueryDirection(&direction))) continue;
        // A filter that feeds another is no renderer.
        if (direction == PINDIR_OUTPUT) return {};
        if (!seeking) peer.As(IID_IMediaSeeking, &seeking);
    }
    return seeking;
}

bool IsRenderer(IBaseFilter* filter) {
    bool fed = false;
    for (const ComPtr<IPin>& input : PinsOf(filter, PINDIR_INPUT)) fed = fed || PeerOf(input.Get());
    // A filter without a connected input is no renderer, which also covers a null filter, as it
    // yields no pins.
    if (!fed) return false;
    for (const ComPtr<IPin>& output : PinsOf(filter, PINDIR_OUTPUT)) {
        if (PeerOf(output.Get())) return false;
    }
    return true;
}
