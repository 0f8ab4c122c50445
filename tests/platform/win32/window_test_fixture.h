// Shared by the window-system tests: every test process runs on its own X desktop (one Qt
// application per process, so under CTest, which runs each case alone, each case has a
// fresh desktop), windows of a recording class, and bounded ways to run the message loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win32/base/types.h"
#include "tests/support/x_client.h"
#include "tests/support/x_session.h"

// One message as a window procedure received it.
struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowTest : public ::testing::Test {
protected:
    // The options of the process's desktop; a test that needs others overrides this. A
    // test whose options differ from the desktop the process already runs on is skipped.
    virtual XSessionOptions SessionOptions() const { return XSessionOptions{}; }
    void SetUp() override;
    void TearDown() override;

    XClient& X() { return *client; }
    const XSession& Session() const;

    // A window of the recording class "TestWindow" (visible, with a scroll bar, unless told
    // otherwise), with its outer rectangle at `outer`.
    HWND CreateTopLevel(const RECT& outer, DWORD style = 0);
    // A child control or window at `area` of the parent's client area.
    HWND CreateChild(HWND parent, LPCWSTR className, DWORD style, const RECT& area, int id);

    // Every message the recording procedure has seen, in order.
    const std::vector<ReceivedMessage>& Received() const;
    void ClearReceived();
    // Runs for every message the recording procedure sees; a result it gives is the
    // procedure's result, otherwise the default handling follows.
    void SetHandler(std::function<std::optional<LRESULT>(const ReceivedMessage&)> handler);

    // Retrieves messages with GetMessageW (without dispatching) until `stop` accepts one
    // or `timeout` passes; returns all retrieved, the accepted one last.
    std::vector<MSG> CollectMessages(std::function<bool(const MSG&)> stop, std::chrono::milliseconds timeout);
    // Retrieves every message that arrives within `duration`.
    std::vector<MSG> CollectFor(std::chrono::milliseconds duration);
    // Runs Qt's event loop until `condition` holds or `timeout` passes.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void PumpFor(std::chrono::milliseconds duration);

    // Runs xdotool on the test's display; true when it succeeded.
    bool Xdotool(const std::vector<std::string>& arguments);

    // The X window of one of the layer's top-level windows.
    uint32_t NativeIdOf(HWND window);

private:
    std::unique_ptr<XClient> client;
};

// The recording class's name.
inline constexpr WCHAR kTestClass[] = u"TestWindow";
