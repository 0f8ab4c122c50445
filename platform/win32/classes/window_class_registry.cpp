/*
 * Keeps window classes in one map from name to procedure, style and drawing handles. The single
 * registry is built on first use with the three control classes already in it, and Register adds
 * the program's own classes to the same map. Register and Find fold the name in the same way
 * before touching the map, so a class is found whatever the case of its ASCII letters.
 */
#include "platform/win32/classes/detail/window_class_registry.h"

#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

namespace {

// Folds only a to z, so "Edit" and "EDIT" give one key while accented letters keep their case. The
// name must not be null; both callers check that first.
std::u16string FoldedName(LPCWSTR name) {
    std::u16string folded;
    for (; *name != 0; ++name)
        folded.push_back(*name >= u'a' && *name <= u'z' ? static_cast<char16_t>(*name - u'a' + u'A') : *name);
    return folded;
}

// The procedure of the built-in controls: they take their font from WM_SETFONT (wParam the
// font, lParam whether to redraw at once) and leave everything else to the default.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETFONT) return DefWindowProcW(window, message, wParam, lParam);
    if (WindowObject* control = WindowTable::Instance().Find(window)) {
        control->SetFont(reinterpret_cast<HFONT>(wParam), LOWORD(static_cast<ULONG_PTR>(lParam)) != 0);
    }
    return 0;
}

}  // namespace

WindowClassRegistry& WindowClassRegistry::Instance() {
    static WindowClassRegistry instance;
    return instance;
}

WindowClassRegistry::WindowClassRegistry() {
    // Keys written here bypass FoldedName, so they must already be in upper case or Find would
    // never match them.
    classes[u"EDIT"] = WindowClass{WindowClass::Kind::Edit, 0, ControlProcedure, nullptr, nullptr, nullptr};
    classes[u"BUTTON"] = WindowClass{WindowClass::Kind::Button, 0, ControlProcedure, nullptr, nullptr, nullptr};
    classes[u"STATIC"] = WindowClass{WindowClass::Kind::Static, 0, ControlProcedure, nullptr, nullptr, nullptr};
}

ATOM WindowClassRegistry::Register(const WNDCLASSEXW& record) {
    if (record.cbSize != sizeof(WNDCLASSEXW) || record.lpfnWndProc == nullptr || record.lpszClassName == nullptr ||
        record.lpszClassName[0] == 0) {
        return 0;
    }
    // emplace leaves an existing entry untouched, so a name already taken, "edit" included, yields
    // 0 and uses up no atom.
    const auto inserted = classes.emplace(FoldedName(record.lpszClassName),
                                          WindowClass{WindowClass::Kind::Registered, record.style, record.lpfnWndProc,
                                                      record.hIcon, record.hCursor, record.hbrBackground});
    return inserted.second ? nextAtom++ : 0;
}

const WindowClass* WindowClassRegistry::Find(LPCWSTR name) const {
    if (name == nullptr) return nullptr;
    auto it = classes.find(FoldedName(name));
    return it == classes.end() ? nullptr : &it->second;
}
