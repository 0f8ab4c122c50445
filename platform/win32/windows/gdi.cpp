/*
 * Provides GDI-style handles for Qt fonts, icons, a cursor and a brush, each handle being the
 * address of a small wrapper object. A handle is compared with the known addresses before it is
 * dereferenced, so an unknown one yields null, FALSE or an empty optional. Fonts live until
 * DeleteObject, while icons stay in a cache keyed by name.
 */
#include "platform/win32/windows/gdi.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/win32/process/entry.h"
#include "platform/win32/windows/gdi_objects.h"
#include "platform/win32/windows/gui_application.h"

namespace {

struct FontObject {
    QFont font;
};

struct BrushObject {
    QColor colour;
};

struct IconObject {
    QIcon icon;
};

struct CursorObject {
    Qt::CursorShape shape;
};

// The dark grey stock brush is RGB(64, 64, 64).
BrushObject darkGreyBrush{QColor(64, 64, 64)};
CursorObject arrowCursor{Qt::ArrowCursor};

// Icon resources of the program live under this Qt resource folder, one folder per name
// holding the icon's images in several sizes.
const QString kIconFolder = QStringLiteral(":/icons");

// Addresses of the fonts created and not yet deleted; membership here is what makes a handle count
// as a font.
std::unordered_set<FontObject*>& LiveFonts() {
    static std::unordered_set<FontObject*> fonts;
    return fonts;
}

// Loaded icons stay for the life of the process, as shared icons of a module do.
std::map<QString, std::unique_ptr<IconObject>>& LoadedIcons() {
    static std::map<QString, std::unique_ptr<IconObject>> icons;
    return icons;
}

QString TextOf(LPCWSTR text) { return QString::fromUtf16(text); }

// Resource names compare without regard to case.
QString FindIconFolder(const QString& name) {
    // Qt resource paths are case-sensitive, so the folders are listed and the match is returned in
    // its real spelling: LMICON finds LMIcon.
    const QStringList entries = QDir(kIconFolder).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return kIconFolder + QLatin1Char('/') + entry;
    }
    return QString();
}

// Qt 6 uses the same 1 to 1000 scale, so clamping is enough: 700 stays bold and 1200 becomes 1000.
QFont::Weight WeightOf(LONG weight) { return static_cast<QFont::Weight>(std::clamp<LONG>(weight, 1, 1000)); }

}  // namespace

// Searches downwards from the cell height, so the first size that fits is the largest. If 20, 19,
// 18 and 17 pixels measure 24, 23, 21 and 20, a cell height of 20 gives 17. A height of 1 or less
// returns 1 without measuring. The font is a copy, so the caller's own keeps its size.
int PixelSizeForCellHeight(QFont font, int cellHeight) {
    int pixelSize = std::max(cellHeight, 1);
    for (; pixelSize > 1; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).height() <= cellHeight) break;
    }
    return pixelSize;
}

HFONT CreateFontW(int height, int, int, int, int weight, DWORD italic, DWORD underline, DWORD strikeOut, DWORD, DWORD,
                  DWORD, DWORD, DWORD, LPCWSTR faceName) {
    if (!EnsureApplication()) return nullptr;
    QFont font = QApplication::font();
    if (faceName != nullptr && faceName[0] != 0) font.setFamily(TextOf(faceName));
    // A negative height is the pixel size itself, so -12 gives 12, while a positive one is
    // searched for. The family must be set before that, because the metrics depend on the face.
    // Zero keeps the default size.
    if (height < 0) font.setPixelSize(-height);
    if (height > 0) font.setPixelSize(PixelSizeForCellHeight(font, height));
    // Control fonts are small: full hinting keeps thin strokes on whole pixels, so the two
    // bars of the pause glyph stay two crisp bars instead of blurring into one.
    font.setHintingPreference(QFont::PreferFullHinting);
    // FW_DONTCARE leaves the weight of the application's default font in place.
    if (weight != FW_DONTCARE) font.setWeight(WeightOf(weight));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    auto* object = new FontObject{font};
    LiveFonts().insert(object);
    return reinterpret_cast<HFONT>(object);
}

BOOL DeleteObject(HGDIOBJ object) {
    // The stock brush is a static object and must never reach delete, so it is answered first.
    if (object == reinterpret_cast<HGDIOBJ>(&darkGreyBrush)) return TRUE;
    auto* font = reinterpret_cast<FontObject*>(object);
    // erase compares only the address, so a handle that is not in the set is refused without being
    // read.
    if (LiveFonts().erase(font) == 0) return FALSE;
    delete font;
    return TRUE;
}

HGDIOBJ GetStockObject(int object) {
    return object == DKGRAY_BRUSH ? reinterpret_cast<HGDIOBJ>(&darkGreyBrush) : nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (instance != GetModuleHandleW(nullptr) || name == nullptr || !EnsureApplication()) return nullptr;
    // One spelling per name, so that LMIcon and LMICON share a cache entry.
    const QString key = TextOf(name).toUpper();
    auto found = LoadedIcons().find(key);
    if (found != LoadedIcons().end()) return reinterpret_cast<HICON>(found->second.get());
    const QString folder = FindIconFolder(key);
    if (folder.isEmpty()) return nullptr;
    auto loaded = std::make_unique<IconObject>();
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        loaded->icon.addFile(folder + QLatin1Char('/') + file);
    // A folder without files leaves the icon null. Nothing is cached then, and the next call looks
    // again.
    if (loaded->icon.isNull()) return nullptr;
    // Moving the unique_ptr into the map does not move the icon object, so the handle stays valid
    // as the map grows.
    return reinterpret_cast<HICON>(LoadedIcons().emplace(key, std::move(loaded)).first->second.get());
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // The name is compared as text, not by address, so any copy of IDC_ARROW works.
    if (instance != nullptr || name == nullptr || TextOf(name) != TextOf(IDC_ARROW)) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrowCursor);
}

// The pointer leads into the live font object and dangles once DeleteObject has freed it.
const QFont* FontOfHandle(HGDIOBJ object) {
    auto* font = reinterpret_cast<FontObject*>(object);
    return LiveFonts().count(font) != 0 ? &font->font : nullptr;
}

std::optional<QColor> BrushColour(HBRUSH brush) {
    if (brush == reinterpret_cast<HBRUSH>(&darkGreyBrush)) return darkGreyBrush.colour;
    return std::nullopt;
}

const QIcon* IconOfHandle(HICON icon) {
    // The map is keyed by name, so finding a handle means comparing the address of each entry.
    for (const auto& entry : LoadedIcons()) {
        if (reinterpret_cast<HICON>(entry.second.get()) == icon) return &entry.second->icon;
    }
    return nullptr;
}

std::optional<Qt::CursorShape> CursorOfHandle(HCURSOR cursor) {
    if (cursor == reinterpret_cast<HCURSOR>(&arrowCursor)) return arrowCursor.shape;
    return std::nullopt;
}
