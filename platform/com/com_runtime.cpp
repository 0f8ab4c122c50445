/*
 * Creates objects through a mutex-guarded table that maps class ids to creator functions, gated by
 * an atomic count of initialisations. CoCreateInstance checks the count, looks the creator up and
 * calls it; registration ignores the count, so it may come before the first CoInitialize.
 */
#include "platform/com/com_runtime.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct ClassEntry {
    CLSID classId;
    ClassCreator creator;
};

std::atomic<int> initCount{0};
std::mutex tableLock;

std::vector<ClassEntry>& ClassTable() {
    static std::vector<ClassEntry> table;
    return table;
}

ClassCreator FindCreator(REFCLSID classId) {
    std::lock_guard<std::mutex> guard(tableLock);
    for (const ClassEntry& entry : ClassTable()) {
        if (entry.classId == classId) return entry.creator;
    }
    return nullptr;
}

}  // namespace

HRESULT CoInitialize(void*) {
    return ++initCount == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    int count = initCount.load();
    // A failed exchange reloads count, so a surplus call leaves the counter at 0 instead of making
    // it negative.
    while (count > 0 && !initCount.compare_exchange_weak(count, count - 1)) {
    }
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (initCount.load() == 0) return CO_E_NOTINITIALIZED;
    if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    // tableLock is already released when the creator runs, so a creator may call back into this
    // table without deadlocking.
    const ClassCreator creator = FindCreator(classId);
    if (creator == nullptr) return REGDB_E_CLASSNOTREG;
    return creator(outer, iid, object);
}

void CoRegisterClassCreator(REFCLSID classId, ClassCreator creator) {
    std::lock_guard<std::mutex> guard(tableLock);
    for (ClassEntry& entry : ClassTable()) {
        if (entry.classId == classId) {
            entry.creator = creator;
            return;
        }
    }
    ClassTable().push_back({classId, creator});
}
