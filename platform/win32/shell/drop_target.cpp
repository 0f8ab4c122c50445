#include "platform/win32/shell/detail/drop_target.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crt/path_text.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/shell/detail/dropped_files.h"
#include "platform/win32/shell/detail/uri_list.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The top-level window that `watched` belongs to, when that window takes drops.
WindowObject* DropWindowOf(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    WindowObject* target = WindowTable::Instance().FindByWidget(static_cast<QWidget*>(watched)->window());
    return target != nullptr && target->Parent() == nullptr && target->Widget()->acceptDrops() ? target : nullptr;
}

std::vector<std::string> LocalFilesOf(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kUriList)) return {};
    const QByteArray list = data->data(kUriList);
    return LocalFilesOfUriList(std::string_view(list.constData(), static_cast<size_t>(list.size())));
}

// A drop only reads the files' names: a copy is all it asks of the source.
void TakeAsCopy(QDropEvent* event) {
    if ((event->possibleActions() & Qt::CopyAction) == 0) {
        event->acceptProposedAction();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The names go with the message; a window that is gone by then never sees them.
void PostDrop(WindowObject* target, const std::vector<std::string>& files) {
    std::vector<std::u16string> names;
    for (const std::string& file : files) names.push_back(WideFromPathBytes(file));
    const HDROP drop = DroppedFiles::Instance().Add(std::move(names));
    const MSG message{target->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, MessageTime(), {0, 0}};
    if (!MessageQueue::Instance().Post(message)) DroppedFiles::Instance().Remove(drop);
}

class DropTarget final : public QObject {
protected:
    // Whichever widget of the window the pointer is over, the window takes the drag; a drag
    // without local files is refused.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        WindowObject* target = DropWindowOf(watched);
        if (target == nullptr) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = type == QEvent::DragMove ? std::vector<std::string>{} : LocalFilesOf(drop->mimeData());
        if (type != QEvent::DragMove && files.empty()) {
            drop->ignore();
            return true;
        }
        if (type == QEvent::Drop) PostDrop(target, files);
        TakeAsCopy(drop);
        return true;
    }
};

}  // namespace

void SetDropTarget(HWND window, bool accept) {
    WindowObject* own = WindowTable::Instance().Find(window);
    if (own == nullptr || own->Parent() != nullptr || !EnsureApplication()) return;
    static DropTarget* filter = nullptr;
    if (filter == nullptr) {
        filter = new DropTarget;
        qApp->installEventFilter(filter);
    }
    own->Widget()->setAcceptDrops(accept);
}
