/*
 * Validates the arguments of the geometry calls and passes them to the active desktop backend, so
 * a scripted desktop sees the same calls as the real one. The icon title font is the exception: it
 * is answered here from Qt's application font.
 */
#include "platform/win32/desktop/geometry.h"

#include <QApplication>
#include <QFontInfo>
#include <algorithm>

#include "platform/win32/desktop/desktop_routing.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/gui_application.h"

namespace {

BOOL IconTitleFont(LOGFONTW* font) {
    if (!EnsureApplication()) return FALSE;
    // QFontInfo describes the font actually in use, which may differ from the one requested.
    const QFontInfo info(QApplication::font());
    *font = LOGFONTW{};
    font->lfHeight = -info.pixelSize();
    font->lfWeight = info.weight();
    font->lfItalic = info.italic() ? 1 : 0;
    font->lfCharSet = static_cast<BYTE>(DEFAULT_CHARSET);
    const QString family = info.family();
    // Cuts the name to LF_FACESIZE - 1 units; the structure was zeroed above, so a terminating
    // zero always remains.
    const int length = std::min<int>(static_cast<int>(family.size()), LF_FACESIZE - 1);
    std::copy(family.utf16(), family.utf16() + length, font->lfFaceName);
    return TRUE;
}

}  // namespace

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return ActiveDesktop().MoveWindow(window, x, y, width, height, repaint);
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    return rect != nullptr ? ActiveDesktop().GetWindowRect(window, rect) : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    // A wrong length is refused here, before the backend writes anything.
    if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    return ActiveDesktop().GetWindowPlacement(window, placement);
}

HWND GetActiveWindow() { return ActiveDesktop().GetActiveWindow(); }

int GetSystemMetrics(int index) { return ActiveDesktop().GetSystemMetrics(index); }

BOOL SystemParametersInfoW(UINT action, UINT size, void* value, UINT) {
    if (value == nullptr) return FALSE;
    switch (action) {
    case SPI_GETWORKAREA:
        return ActiveDesktop().GetWorkArea(static_cast<RECT*>(value));
    case SPI_GETICONTITLELOGFONT:
        // The size must match exactly for the font; the work area request ignores it.
        return size == sizeof(LOGFONTW) ? IconTitleFont(static_cast<LOGFONTW*>(value)) : FALSE;
    default:
        return FALSE;
    }
}
