/*
 * Answers the file-drop calls from the names DroppedFiles holds under the drop's handle, which can
 * be queried until DragFinish removes them.
 */
#include "platform/win32/shell/drop_files.h"

#include <algorithm>

#include "platform/win32/shell/detail/drop_target.h"
#include "platform/win32/shell/detail/dropped_files.h"

void DragAcceptFiles(HWND window, BOOL accept) { SetDropTarget(window, accept != FALSE); }

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
    const std::vector<std::u16string>* files = DroppedFiles::Instance().Find(drop);
    if (files == nullptr) return 0;
    if (index == kDropFileCount) return static_cast<UINT>(files->size());
    if (index >= files->size()) return 0;
    const std::u16string& name = (*files)[index];
    if (file == nullptr) return static_cast<UINT>(name.size());
    if (size == 0) return 0;
    // One unit stays free for the terminator: a name of five units with `size` 4 copies three and
    // returns 3. A `size` of 0 must return earlier, or the subtraction would wrap.
    const size_t copied = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.data(), copied, file);
    file[copied] = 0;
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop) { DroppedFiles::Instance().Remove(drop); }
