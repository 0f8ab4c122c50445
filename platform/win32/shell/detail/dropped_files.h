// The names of the drops that windows have been told of and not yet finished, by handle.
// Handles are counted and never reused. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/shell/drop_files.h"

class DroppedFiles {
public:
    static DroppedFiles& Instance();

    HDROP Add(std::vector<std::u16string> files);
    // Null for a handle that is unknown or finished.
    const std::vector<std::u16string>* Find(HDROP drop) const;
    void Remove(HDROP drop);

private:
    uintptr_t nextHandle = 1;
    std::unordered_map<HDROP, std::vector<std::u16string>> drops;
};
