// Waiting on the GUI thread for the next posted message while Qt's event loop runs.
#pragma once

#include <atomic>
#include <vector>

class QEventLoop;
class QObject;

class MessageWait {
public:
    static MessageWait& Instance();

    // Binds the wake-up to the GUI thread. Called once the Qt application exists.
    void AttachToGuiThread();
    // Runs Qt's event loop until Wake is called (or returns at once when a wake-up is
    // pending). A wake-up may be spurious: the caller checks its queue again. GUI thread.
    void Wait();
    // Ends every running Wait. Any thread; cheap when a wake-up is already on its way.
    void Wake();

private:
    class Receiver;
    void QuitLoops();

    std::atomic<bool> wakePending{false};
    std::atomic<QObject*> receiver{nullptr};
    std::vector<QEventLoop*> loops;
};
