#include "tests/support/in_process_player.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "app/player_state.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/process/process_arguments.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/message_loop.h"

namespace {

// Destroying a window first hides it (minimising sends a spontaneous hide instead); the
// player's only top-level window is the main window.
class ClosingWatch final : public QObject {
public:
    explicit ClosingWatch(std::function<void()> step) : step(std::move(step)) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous() && step && target->isWidgetType() &&
            static_cast<QWidget*>(target)->isWindow()) {
            std::exchange(step, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> step;
};

}  // namespace

InProcessPlayer::InProcessPlayer(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

void InProcessPlayer::At(std::chrono::milliseconds delay, std::function<void()> step) {
    steps.emplace_back(delay, std::move(step));
}

void InProcessPlayer::WhenClosing(std::function<void()> step) { closingStep = std::move(step); }

void InProcessPlayer::Drive(std::function<void()> newDriver) { driver = std::move(newDriver); }

int InProcessPlayer::Run() {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    StoreProcessArguments(static_cast<int>(arguments.size()), argv.data());
    EnsureApplication();
    ClosingWatch watch(std::move(closingStep));
    // Steps still due when the player quits go with the watch, so none runs later on state
    // of a test that has finished.
    for (auto& [delay, step] : steps) QTimer::singleShot(delay, &watch, step);
    qApp->installEventFilter(&watch);
    quit.store(false);
    std::thread driving;
    if (driver) {
        driving = std::thread([this] {
            driver();
            OnGuiThread([] { PostMessageW(player.mainWindow, WM_CLOSE, 0, 0); });
        });
    }
    const int exitCode = WinMain(GetModuleHandleW(nullptr), nullptr, CommandLineTail(), 1);
    quit.store(true);
    qApp->removeEventFilter(&watch);
    if (driving.joinable()) driving.join();
    return exitCode;
}

namespace {

// One probe handed to the GUI thread: it runs only while its caller still waits.
struct GuiCall {
    std::mutex lock;
    std::condition_variable finished;
    const std::function<void()>* probe = nullptr;
    bool done = false;
};

}  // namespace

bool InProcessPlayer::OnGuiThread(const std::function<void()>& probe, std::chrono::milliseconds timeout) {
    if (quit.load()) return false;
    auto call = std::make_shared<GuiCall>();
    call->probe = &probe;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [call] {
            const std::lock_guard<std::mutex> guard(call->lock);
            if (call->probe == nullptr) return;
            (*call->probe)();
            call->done = true;
            call->finished.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(call->lock);
    // Short slices, so that a player that quits in the meantime ends the wait early.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!call->done && !quit.load() && std::chrono::steady_clock::now() < deadline) {
        call->finished.wait_for(guard, std::chrono::milliseconds(20));
    }
    call->probe = nullptr;
    return call->done;
}

std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}
