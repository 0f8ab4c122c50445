// Window classes by name: the ones the program registers and the built-in "EDIT", "BUTTON"
// and "STATIC". Names compare without regard to ASCII case. GUI thread only.
#pragma once

#include <map>
#include <string>

#include "platform/win32/base/types.h"

struct WindowClass {
    enum class Kind { Registered, Edit, Button, Static };
    Kind kind = Kind::Registered;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

class WindowClassRegistry {
public:
    static WindowClassRegistry& Instance();

    // 0 when the record is malformed or the name is taken.
    ATOM Register(const WNDCLASSEXW& record);
    // Null for an unknown name.
    const WindowClass* Find(LPCWSTR name) const;

private:
    WindowClassRegistry();

    std::map<std::u16string, WindowClass> classes;
    ATOM nextAtom = 0xC000;
};
