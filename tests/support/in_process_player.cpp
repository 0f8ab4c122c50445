#include "tests/support/in_process_player.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "platform/win32/entry.h"
#include "platform/win32/gui_application.h"
#include "platform/win32/process_arguments.h"
#include "platform/win32/window.h"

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
    const int exitCode = WinMain(GetModuleHandleW(nullptr), nullptr, CommandLineTail(), 1);
    qApp->removeEventFilter(&watch);
    return exitCode;
}

std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied));
    return text;
}
