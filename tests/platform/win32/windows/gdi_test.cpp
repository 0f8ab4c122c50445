/*
 * Checks fonts, stock brushes, icons and cursors, both as handles and in what they lead to on the
 * screen. Font tests turn a handle back into a QFont and measure it; the others look at the X
 * server's view of a window, its pixels and its icon sizes, and poll with PumpUntil because that
 * view changes only as events are processed. Handles that have been deleted, or names that are not
 * found, must give null or a default.
 */
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/gdi_objects.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"
#include "tests/platform/win32/window_test_fixture.h"

namespace {

// The sign of `height` picks the measure, as CreateFontW defines it: positive for the height of a
// whole line, negative for that of the characters. The caller deletes the font.
HFONT FontOfHeight(int height) {
    return CreateFontW(height, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"");
}

class Gdi : public WindowTest {};

TEST_F(Gdi, PositiveHeightIsTheLargestFontWhoseLinesFitThatManyPixels) {
    for (int height : {6, 12, 16, 24, 48}) {
        HFONT handle = FontOfHeight(height);
        const QFont* font = FontOfHandle(handle);
        ASSERT_NE(font, nullptr);
        EXPECT_LE(QFontMetrics(*font).height(), height) << height;
        QFont larger = *font;
        // One pixel more must no longer fit, which proves that the font found is the largest and
        // not merely small enough.
        larger.setPixelSize(font->pixelSize() + 1);
        EXPECT_GT(QFontMetrics(larger).height(), height) << height;
        EXPECT_EQ(QFontInfo(*font).family(), QFontInfo(QApplication::font()).family()) << "the desktop's face";
        DeleteObject(handle);
    }
}

TEST_F(Gdi, NegativeHeightIsTheCharacterHeightInPixels) {
    HFONT handle = FontOfHeight(-20);
    EXPECT_EQ(FontOfHandle(handle)->pixelSize(), 20);
    DeleteObject(handle);
}

TEST_F(Gdi, DeletedFontsAreGoneAndStockObjectsStay) {
    HFONT handle = FontOfHeight(12);
    HWND window = CreateTopLevel(RECT{0, 0, 300, 200});
    HWND edit = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, 1);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(handle), 0);
    EXPECT_TRUE(DeleteObject(handle));
    // The first call has ended the handle, even though the edit control was given that font.
    EXPECT_FALSE(DeleteObject(handle));
    EXPECT_EQ(FontOfHandle(handle), nullptr);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    // The single-line field draws its font without shaping, all else as given.
    QFont shown = WidgetOfWindow(edit)->font();
    EXPECT_TRUE((shown.styleStrategy() & QFont::PreferNoShaping) != 0);
    // Takes over the default font's strategy, so the comparison leaves out the shaping difference
    // just checked.
    shown.setStyleStrategy(QApplication::font().styleStrategy());
    EXPECT_EQ(shown, QApplication::font()) << "a stale handle gives the default font";
    HGDIOBJ brush = GetStockObject(DKGRAY_BRUSH);
    ASSERT_NE(brush, nullptr);
    // Deleting a stock object reports success but does nothing, so the same handle comes back
    // afterwards.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetStockObject(DKGRAY_BRUSH), brush);
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(Gdi, DarkGreyBackgroundFillsTheClientArea) {
    HWND window = CreateTopLevel(RECT{100, 100, 400, 300});
    const uint32_t native = NativeIdOf(window);
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(native); }));
    const std::optional<XRect> client = X().ClientRect(native);
    ASSERT_TRUE(client);
    // A square of 10 by 10 pixels, set 20 in from the client area's corner.
    const XRect sample{client->left + 20, client->top + 20, client->left + 30, client->top + 30};
    EXPECT_TRUE(PumpUntil([&] {
        const std::vector<uint32_t> pixels = X().CapturePixels(sample);
        // all_of is true for an empty range, so a capture that gave no pixels has to be ruled out
        // first.
        return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x404040; });
    }));
}

TEST_F(Gdi, ProgramIconComesInEverySizeFromTheProgramsResources) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), u"LMIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), u"LMICON"), icon) << "resource names ignore case";
    std::vector<int> sizes;
    for (const QSize& size : IconOfHandle(icon)->availableSizes()) sizes.push_back(size.width());
    // Sorted so that the test does not depend on the order in which the icon lists its sizes.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), u"NoSuchIcon"), nullptr);
    // A null module stands for the system's own icons, so the program's resource is not found
    // there.
    EXPECT_EQ(LoadIconW(nullptr, u"LMIcon"), nullptr);
}

TEST_F(Gdi, ClassIconIsTheWindowsIconOnTheDesktop) {
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    // The window uses the default procedure directly, so its messages do not reach the fixture's
    // recorder.
    record.lpfnWndProc = DefWindowProcW;
    record.hIcon = LoadIconW(GetModuleHandleW(nullptr), u"LMIcon");
    record.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    record.lpszClassName = u"IconWindow";
    ASSERT_NE(RegisterClassExW(&record), 0);
    EXPECT_EQ(RegisterClassExW(&record), 0) << "a name is registered once";
    HWND window = CreateWindowExW(0, u"IconWindow", u"Lumora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const uint32_t native = NativeIdOf(window);
    std::vector<std::pair<int, int>> sizes;
    // The icon may reach the X window after it is created, so the sizes are read again until there
    // are some.
    EXPECT_TRUE(PumpUntil([&] {
        sizes = X().IconSizes(native);
        return !sizes.empty();
    }));
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::make_pair(16, 16)), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::make_pair(48, 48)), sizes.end());
    DestroyWindow(window);
}

TEST_F(Gdi, ArrowIsTheOneSystemCursor) {
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, u"#32513"), nullptr);
    // With a module handle the search is in that program's resources, where the system arrow is
    // not found.
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), IDC_ARROW), nullptr);
}

}  // namespace
