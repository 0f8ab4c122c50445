/*
 * Keeps each drop's names in a map under a counted handle, from Add until Remove.
 */
#include "platform/win32/shell/detail/dropped_files.h"

#include <utility>

DroppedFiles& DroppedFiles::Instance() {
    static DroppedFiles instance;
    return instance;
}

HDROP DroppedFiles::Add(std::vector<std::u16string> files) {
    const auto drop = reinterpret_cast<HDROP>(nextHandle++);
    drops.emplace(drop, std::move(files));
    return drop;
}

const std::vector<std::u16string>* DroppedFiles::Find(HDROP drop) const {
    const auto found = drops.find(drop);
    // The pointer stays good while other drops are added, but ends with this drop's Remove.
    return found != drops.end() ? &found->second : nullptr;
}

void DroppedFiles::Remove(HDROP drop) { drops.erase(drop); }
