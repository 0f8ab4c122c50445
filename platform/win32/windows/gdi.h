// Fonts, icons, cursors and stock brushes.
#pragma once

#include "platform/win32/base/types.h"

constexpr LONG FW_DONTCARE = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_CHARACTER_PRECIS = 2;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;

// A font of `height` pixels (the cell height; negative means the character height) in the
// named face, or the desktop's default face for an empty name. Null on failure.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName);
// Frees a font; stock objects are left alone.
BOOL DeleteObject(HGDIOBJ object);

constexpr int DKGRAY_BRUSH = 3;
HGDIOBJ GetStockObject(int object);

// The icon resource of that name ("LMIcon") of the program's module, or null.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
inline constexpr WCHAR IDC_ARROW[] = u"#32512";
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
