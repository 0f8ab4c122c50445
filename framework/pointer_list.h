// An ordered list of pointers compared by value: what a pin enumerator remembers of the
// pins it has handed out. Not thread-safe; its owner serialises access.
#pragma once

#include <algorithm>
#include <vector>

class PointerList {
public:
    void Append(const void* pointer) { entries.push_back(pointer); }
    bool Contains(const void* pointer) const {
        return std::find(entries.begin(), entries.end(), pointer) != entries.end();
    }
    void AppendAll(const PointerList& other) { entries.insert(entries.end(), other.entries.begin(), other.entries.end()); }
    void Clear() { entries.clear(); }
    size_t Count() const { return entries.size(); }
    // Drops the entries from `count` on.
    void Truncate(size_t count) { entries.resize(std::min(count, entries.size())); }

private:
    std::vector<const void*> entries;
};
