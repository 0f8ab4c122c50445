// Handles, message parameters and the records the window system passes.
#pragma once

#include "platform/com/rect.h"
#include "platform/com/types.h"

// Handles are opaque: HWND values name the player's own windows and foreign top-level
// windows of the desktop, HFONT values fonts, and so on.
struct HWND__;
// The tags are declared but not defined here, so handles of different tags cannot be mixed by
// accident. HBRUSH and HFONT share one tag, and the compiler does not tell them apart.
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;
struct HGDIOBJ__;
struct HMENU__;
struct HDESK__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HGDIOBJ = HGDIOBJ__*;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HMENU = HMENU__*;
using HDESK = HDESK__*;

using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LPVOID = void*;

// Takes bits 0 to 15 and HIWORD bits 16 to 31: 0x00120034 splits into 0x0034 and 0x0012. Higher
// bits are ignored.
constexpr WORD LOWORD(ULONG_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(ULONG_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
// The high word is widened to the unsigned DWORD before the shift, since a WORD would promote to
// int and 0x8000 shifted by 16 would not fit. Low 0x0034 and high 0x0012 give 0x00120034.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM context);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// The first four fields are the arguments of a WNDPROC, in the same order.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXW {
    // Must equal sizeof(WNDCLASSEXW), or registration returns 0.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// Includes the terminator, leaving 31 characters for the name.
constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    // By Win32 convention a negative value asks for a character height and a positive one for a
    // cell height.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct SCROLLINFO {
    UINT cbSize;
    // By Win32 convention, tells which of the other fields count.
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    // The restored rectangle, separate from showCmd so that it can be given for a minimized or
    // maximized window too.
    RECT rcNormalPosition;
};

// The fields run in the reverse order of CreateWindowExW's parameters. Its brace initialiser
// relies on this, with height before width and y before x, so reordering fields would silently
// swap values of the same type.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
