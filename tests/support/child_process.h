// Child processes for tests: started with fork/exec, stopped by their process id only, and
// ended with the test process if it dies first.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildOptions {
    // NAME=value entries on top of the test's environment, each replacing an earlier entry
    // (the test's own or one before it here) of its name.
    std::vector<std::string> environment;
    // Names of the test's environment variables the child does not get.
    std::vector<std::string> removedEnvironment;
    // A descriptor the child keeps open (for -displayfd); -1 for none.
    int inheritedDescriptor = -1;
    // The child's output goes to /dev/null unless this is set.
    bool keepOutput = false;
    // When not empty, the child's standard output and error go to this file instead.
    std::string outputPath;
};

class ChildProcess {
public:
    // Null when the program cannot be started.
    static ChildProcess Start(const std::vector<std::string>& command, const ChildOptions& options = {});
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    // Stops the child if it still runs.
    ~ChildProcess();

    explicit operator bool() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // Sends SIGTERM, waits up to `grace`, then SIGKILL. Returns the exit status.
    int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    // Sends SIGKILL and waits for the end. Returns the exit status.
    int Kill();
    // Waits for the child to exit by itself; -1 when it is still running after `timeout`
    // (then it is left running).
    int Wait(std::chrono::milliseconds timeout);

private:
    explicit ChildProcess(pid_t pid) : pid(pid) {}
    pid_t pid = -1;
    int status = -1;
};

// Runs a command to its end (at most `timeout`, then it is killed) and returns its exit code,
// or -1 when it could not run or was killed.
int RunCommand(const std::vector<std::string>& command, const ChildOptions& options = {},
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
