/*
 * Starts a program with fork and exec and tracks it by process id until it has been reaped. Start
 * prepares everything in the parent, and ExecChild sets up the descriptors and replaces the
 * child's image. Wait is the one place that reaps; Stop and Kill send signals and then go through
 * it. A positive pid means that the child has not been reaped yet.
 */
#include "tests/support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace {

// An entry without '=' is a name as a whole.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment without the removed names, then the options' entries, each
// replacing an earlier one of its name.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::vector<std::string>& removed = options.removedEnvironment;
        if (std::find(removed.begin(), removed.end(), NameOf(*entry)) == removed.end()) environment.emplace_back(*entry);
    }
    for (const std::string& entry : options.environment) {
        const auto sameName = [&](const std::string& earlier) { return NameOf(earlier) == NameOf(entry); };
        environment.erase(std::remove_if(environment.begin(), environment.end(), sameName), environment.end());
        environment.push_back(entry);
    }
    return environment;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. exec needs the null
// at the end.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecChild(char** argv, char** envp, const ChildOptions& options, int output, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no signal would come.
    if (getppid() != parent) _exit(127);
    if (output >= 0) {
        // The copies made by dup2 stay open across exec, while `output` itself was opened
        // close-on-exec. Standard input stays the parent's in this case.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
    } else if (!options.keepOutput) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
    }
    if (options.inheritedDescriptor >= 0) fcntl(options.inheritedDescriptor, F_SETFD, 0);
    // Returns only on failure, which the parent then sees as exit status 127.
    execvpe(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

ChildProcess ChildProcess::Start(const std::vector<std::string>& command, const ChildOptions& options) {
    if (command.empty()) return ChildProcess();
    // The strings and pointer arrays are built before the fork because allocating memory is not
    // async-signal-safe.
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = ChildEnvironment(options);
    std::vector<char*> argv = PointersTo(arguments);
    std::vector<char*> envp = PointersTo(environment);
    const int output = options.outputPath.empty()
                           ? -1
                           : open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (!options.outputPath.empty() && output < 0) return ChildProcess();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) ExecChild(argv.data(), envp.data(), options, output, parent);
    if (output >= 0) close(output);
    return ChildProcess(pid);
}

// Taking the pid leaves `other` empty, so its destructor does not stop the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid(std::exchange(other.pid, -1)), status(other.status) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Stop();
        pid = std::exchange(other.pid, -1);
        status = other.status;
    }
    return *this;
}

ChildProcess::~ChildProcess() { Stop(); }

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid <= 0) return status;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        // An error other than an interruption also ends the wait, with status -1, as does death by
        // a signal. Clearing the pid matters because the system may give a reaped number to
        // another process.
        if (done == pid || (done < 0 && errno != EINTR)) {
            status = done == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (pid <= 0) return status;
    kill(pid, SIGTERM);
    // Wait gives -1 both for a child still running and for one that a signal ended; only the first
    // still has its pid.
    if (Wait(grace) == -1 && pid > 0) {
        kill(pid, SIGKILL);
        Wait(std::chrono::seconds(5));
    }
    return status;
}

int ChildProcess::Kill() {
    if (pid <= 0) return status;
    kill(pid, SIGKILL);
    Wait(std::chrono::seconds(5));
    return status;
}

int RunCommand(const std::vector<std::string>& command, const ChildOptions& options,
               std::chrono::milliseconds timeout) {
    ChildProcess child = ChildProcess::Start(command, options);
    if (!child) return -1;
    const int code = child.Wait(timeout);
    // The pid is still set only if the wait timed out, and `code` is then already -1.
    if (child) child.Stop();
    return code;
}
