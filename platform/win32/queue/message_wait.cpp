/*
 * Blocks the GUI thread in a nested Qt loop until Wake posts an event to the Receiver, which quits
 * the running loops. The wakePending flag folds repeated calls into one event. AttachToGuiThread
 * must come first, since Wake does nothing without a receiver.
 */
#include "platform/win32/queue/message_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

class MessageWait::Receiver final : public QObject {
public:
    explicit Receiver(MessageWait& wait) : wait(wait) {}

    bool event(QEvent* event) override {
        if (event->type() != kWakeEvent) return QObject::event(event);
        // Cleared before the loops quit, so a Wake from now on posts a new event.
        wait.wakePending.store(false);
        wait.QuitLoops();
        return true;
    }

private:
    MessageWait& wait;
};

MessageWait& MessageWait::Instance() {
    static MessageWait instance;
    return instance;
}

void MessageWait::AttachToGuiThread() {
    if (receiver.load() == nullptr) receiver.store(new Receiver(*this));
}

void MessageWait::Wait() {
    // Consumes a wake-up made before the loop started; its event may still end a later wait early.
    if (wakePending.exchange(false)) return;
    QEventLoop loop;
    loops.push_back(&loop);
    loop.exec();
    loops.pop_back();
}

void MessageWait::Wake() {
    QObject* target = receiver.load();
    if (target == nullptr || wakePending.exchange(true)) return;
    QCoreApplication::postEvent(target, new QEvent(kWakeEvent));
}

void MessageWait::QuitLoops() {
    // Every loop re-checks the queue: an outer wait resumes only after the inner one ends.
    for (QEventLoop* loop : loops) loop->quit();
}
