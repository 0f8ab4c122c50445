/*
 * Creates a temporary file beside the target and lets Commit move it to the final name, while a
 * detached watcher thread waits for SIGINT and SIGTERM. Both sides share one record of the pending
 * path, and its lock orders creation, rename and removal against an interrupt. The record holds a
 * single path, so one file at a time is covered.
 */
#include "tools/replacing_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The temporary file that an interrupt removes. Never destroyed: the watcher may run while
// the process exits.
struct PendingRemoval {
    // Guards the file system steps on the temporary file as well as the path string.
    std::mutex lock;
    std::string path;
};

PendingRemoval& Pending() {
    static auto* pending = new PendingRemoval;
    return *pending;
}

sigset_t InterruptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// The signals are blocked in every thread and taken here, where removing the file is no
// race with Commit's rename. Then the process ends by the signal, as it would have.
void WatchInterrupts() {
    const sigset_t signals = InterruptSignals();
    int taken = 0;
    while (sigwait(&signals, &taken) != 0) {
    }
    {
        // Held until the process ends, so a Commit waiting for it can no longer rename.
        std::lock_guard<std::mutex> guard(Pending().lock);
        if (!Pending().path.empty()) unlink(Pending().path.c_str());
        // The signal is still blocked in this thread, so raise would only leave it pending;
        // restoring the default action and unblocking it first lets raise end the process.
        std::signal(taken, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, taken);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(taken);
    }
}

void StartWatchingInterrupts() {
    static bool started = false;
    if (started) return;
    started = true;
    const sigset_t signals = InterruptSignals();
    // New threads inherit the mask, so blocking comes before the watcher starts; sigwait needs the
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(WatchInterrupts).detach();
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "a/b.ogg" gives "a", "/b.ogg" gives "/" and "b.ogg" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a new file gets by the process's umask; mkstemp makes it private.
mode_t NewFileMode() {
    // umask can be read only by setting it, so the old value is put back at once. A mask of 022
    // gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool ReplacingFile::Create(const std::string& path, bool overwrite, std::unique_ptr<ReplacingFile>* file, std::string* reason) {
    file->reset();
    struct stat existing {};
    // An early refusal, before any data is written; Commit checks the name again when renaming.
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            *reason = "is a directory";
            return false;
        }
        if (!overwrite) {
            *reason = "already exists (-f overwrites it)";
            return false;
        }
    }
    StartWatchingInterrupts();
    std::string temporary = DirectoryOf(path) + "/." + BaseNameOf(path) + ".XXXXXX";
    int descriptor = -1;
    {
        // Creating and recording the file under one lock leaves no moment when an interrupt would
        // miss it. mkstemp writes the chosen name into the string in place.
        std::lock_guard<std::mutex> guard(Pending().lock);
        descriptor = mkstemp(temporary.data());
        if (descriptor >= 0) Pending().path = temporary;
    }
    if (descriptor < 0) {
        *reason = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    fchmod(descriptor, NewFileMode());
    file->reset(new ReplacingFile(path, std::move(temporary), descriptor, overwrite));
    return true;
}

ReplacingFile::ReplacingFile(std::string path, std::string temporary, int descriptor, bool overwrite)
    : path(std::move(path)), temporary(std::move(temporary)), descriptor(descriptor), overwrite(overwrite) {}

ReplacingFile::~ReplacingFile() {
    if (committed) return;
    std::lock_guard<std::mutex> guard(Pending().lock);
    if (descriptor >= 0) close(descriptor);
    unlink(temporary.c_str());
    Pending().path.clear();
}

bool ReplacingFile::Commit(std::string* reason) {
    // The descriptor becomes -1 before close reports its result, so the destructor doesn't close
    // it twice. If fsync fails, it stays open for the destructor to close.
    if (fsync(descriptor) != 0 || close(std::exchange(descriptor, -1)) != 0) {
        *reason = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> guard(Pending().lock);
    int renamed = overwrite ? rename(temporary.c_str(), path.c_str())
                            : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    // With overwrite false, link fails with EEXIST like the exclusive rename, so both reach the
    // same message below.
    if (renamed != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without an exclusive rename: a hard link refuses an existing name too.
        renamed = link(temporary.c_str(), path.c_str());
        if (renamed == 0) unlink(temporary.c_str());
    }
    if (renamed != 0) {
        *reason = errno == EEXIST ? "appeared while it was being written (-f overwrites it)"
                                  : std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    committed = true;
    Pending().path.clear();
    return true;
}
