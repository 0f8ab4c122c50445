// The Qt objects behind font, brush, icon and cursor handles. GUI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <optional>

#include "platform/win32/base/types.h"

// Null for a handle that is not a live font.
const QFont* FontOfHandle(HGDIOBJ object);
// The colour of a stock brush, or nothing.
std::optional<QColor> BrushColour(HBRUSH brush);
// Null for a handle that is not an icon.
const QIcon* IconOfHandle(HICON icon);
// The shape of a cursor handle, or nothing.
std::optional<Qt::CursorShape> CursorOfHandle(HCURSOR cursor);

// The largest pixel size at which `font`'s line height (ascent plus descent) is at most
// `cellHeight` pixels; at least 1.
int PixelSizeForCellHeight(QFont font, int cellHeight);
