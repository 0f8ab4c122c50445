#include "tools/replacing_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Beside the final name whatever its length: a name near the file system's limit still
// leaves room for this one.
constexpr char kTemporaryPrefix[] = "/.lumora-";
constexpr char kTemporaryPattern[] = "/.lumora-XXXXXX";  // the prefix, and mkstemp's six letters
constexpr int kTemporaryNameTries = 100;

// The temporary name that an interrupt removes. Never destroyed: the watcher may run while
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

// The signals are blocked in every thread and taken here, where removing the name is no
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

// What a new file gets by the process's umask; mkstemp makes it private.
mode_t NewFileMode() {
    // umask can be read only by setting it, so the old value is put back at once. A mask of 022
    // gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string WriteFailure() { return std::string("cannot be written: ") + std::strerror(errno); }

// Gives the open file without a name the name `target`; fails with EEXIST when it is taken.
int LinkDescriptor(int descriptor, const std::string& target) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
}

// Links the open file without a name under a temporary name of the directory that is free,
// into *name (also noted for an interrupt to remove). False with errno.
bool LinkUnderFreeName(int descriptor, const std::string& directory, std::string* name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 draw(std::random_device{}());
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
        *name = directory + kTemporaryPrefix;
        for (int i = 0; i < 6; ++i) name->push_back(kLetters[letter(draw)]);
        std::lock_guard<std::mutex> guard(Pending().lock);
        if (LinkDescriptor(descriptor, *name) == 0) {
            Pending().path = *name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool ReplacingFile::Create(const std::string& path, bool overwrite, std::unique_ptr<ReplacingFile>* file, std::string* reason) {
    file->reset();
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        *reason = "is a directory";
        return false;
    }
    // A link that points nowhere is a name that exists: refused now, not after the render.
    if (!overwrite && lstat(path.c_str(), &existing) == 0) {
        *reason = "already exists (-f overwrites it)";
        return false;
    }
    StartWatchingInterrupts();
    const std::string directory = DirectoryOf(path);
    int descriptor = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        file->reset(new ReplacingFile(path, "", descriptor, overwrite));
        return true;
    }
    // Kernels without O_TMPFILE take it for O_DIRECTORY and answer EISDIR; some file
    // systems cannot make such files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *reason = WriteFailure();
        return false;
    }
    std::string temporary = directory + kTemporaryPattern;
    {
        std::lock_guard<std::mutex> guard(Pending().lock);
        descriptor = mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor >= 0) Pending().path = temporary;
    }
    if (descriptor < 0) {
        *reason = WriteFailure();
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
    if (!temporary.empty()) unlink(temporary.c_str());
    Pending().path.clear();
}

bool ReplacingFile::Commit(std::string* reason) {
    if (fsync(descriptor) != 0) {
        *reason = WriteFailure();
        return false;
    }
    if (temporary.empty() && !LinkIntoPlace(reason)) return false;
    if (close(std::exchange(descriptor, -1)) != 0) {
        *reason = WriteFailure();
        return false;
    }
    if (temporary != path && !RenameIntoPlace(reason)) return false;
    committed = true;
    return true;
}

// The file without a name gets the final one, or (to replace what is there) a temporary one
// that RenameIntoPlace then moves over it.
bool ReplacingFile::LinkIntoPlace(std::string* reason) {
    if (overwrite) {
        if (LinkUnderFreeName(descriptor, DirectoryOf(path), &temporary)) return true;
        *reason = WriteFailure();
        return false;
    }
    if (LinkDescriptor(descriptor, path) == 0) {
        // Already in place: a failing close must take it away again.
        temporary = path;
        return true;
    }
    *reason = errno == EEXIST ? "appeared while it was being written (-f overwrites it)" : WriteFailure();
    return false;
}

bool ReplacingFile::RenameIntoPlace(std::string* reason) {
    std::lock_guard<std::mutex> guard(Pending().lock);
    int renamed = overwrite ? rename(temporary.c_str(), path.c_str())
                            : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without an exclusive rename: a hard link refuses an existing name too.
        renamed = link(temporary.c_str(), path.c_str());
        if (renamed == 0) unlink(temporary.c_str());
    }
    if (renamed != 0) {
        *reason = errno == EEXIST ? "appeared while it was being written (-f overwrites it)" : WriteFailure();
        return false;
    }
    Pending().path.clear();
    return true;
}
