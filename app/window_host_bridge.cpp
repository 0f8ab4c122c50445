#include "app/window_host_bridge.h"

#include "platform/media/host/window_host.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"

namespace {

class WindowSystemHost final : public WindowHost {
public:
    bool PostToWindow(OAHWND window, UINT message, UINT_PTR wParam, LONG_PTR lParam) override {
        return PostMessageW(reinterpret_cast<HWND>(window), message, wParam, lParam) != FALSE;
    }
    QWidget* WidgetOf(OAHWND window) override { return WidgetOfWindow(reinterpret_cast<HWND>(window)); }
    std::vector<QWidget*> OverlaysOf(OAHWND window) override {
        return OverlayWidgetsOf(reinterpret_cast<HWND>(window));
    }
};

// Static storage keeps the address valid after ConnectMediaToWindows returns.
WindowSystemHost host;

}  // namespace

void ConnectMediaToWindows() { SetWindowHost(&host); }
