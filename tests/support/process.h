// Child processes for end-to-end tests: the program under test, Xvfb, the window manager.
#pragma once

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include "tests/support/wait.h"

namespace testsupport {

// Environment changes for a child: a value sets the variable, std::nullopt removes it.
// Everything else is inherited from the test process.
using Env = std::map<std::string, std::optional<std::string>>;

// Path of the built program under test.
std::string default_program();
// `relative` resolved against the source tree (for assets and fixtures).
std::string source_path(const std::string& relative);

// A fresh directory under $TMPDIR (or /tmp), removed with its contents on destruction.
// Handy as HOME or XDG_CONFIG_HOME for the program under test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct SpawnOptions {
    std::string program{}; // a path, or a bare name looked up in PATH
    std::vector<std::string> args{};
    Env env{};
    std::string cwd{}; // working directory; empty: the test's own
    // When >= 0, this descriptor is handed to the child as fd 3 (e.g. Xvfb's -displayfd).
    int pass_fd = -1;
    // Sent to the child when the thread that started it dies (PR_SET_PDEATHSIG).
    int death_signal = SIGKILL;
    // When set, the largest file in bytes that the child may write (RLIMIT_FSIZE).
    std::optional<rlim_t> file_size_limit{};
    // A child of a test run as root keeps none of root's powers (SECBIT_NOROOT) where root
    // may set them aside (children_run_as_users()): rights on files then bind it as they bind
    // any user's program, on the files that root owns.
    bool as_a_user = false;
};

// A running child in its own process group, stdin from /dev/null, stdout and stderr captured
// in memory files that can be read at any time. The destructor ends the whole process group
// (SIGTERM, then SIGKILL after a bound) and reaps the child, whatever state the test is in.
//
// The child dies with the thread that created it, so create it from the test's own thread.
class ProgramRun {
  public:
    // Starts the program under test with `args`.
    explicit ProgramRun(std::vector<std::string> args = {}, Env env = {});
    // Starts `program` with `args`.
    ProgramRun(std::string program, std::vector<std::string> args, Env env);
    explicit ProgramRun(SpawnOptions options);
    ~ProgramRun();

    ProgramRun(ProgramRun&& other) noexcept;
    ProgramRun& operator=(ProgramRun&& other) noexcept;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Exit status once the child has ended: its exit code, or 128 + signal number when a
    // signal killed it. std::nullopt when it is still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    // The status if the child has already ended, without waiting.
    std::optional<int> exit_status();
    // True when the child was ended by a signal (exit_status() is then 128 + signal).
    bool killed_by_signal() const { return signalled_; }

    // Sends `sig` to the child's process group.
    void signal(int sig);
    // SIGTERM to the group, wait up to `grace`, then SIGKILL. Returns the exit status.
    int terminate(std::chrono::milliseconds grace = 2000ms);

    std::string stdout_text() const;
    std::string stderr_text() const;
    // Polls until the output contains `needle`; false on timeout.
    bool wait_for_stdout(const std::string& needle, std::chrono::milliseconds timeout = kPatience);
    bool wait_for_stderr(const std::string& needle, std::chrono::milliseconds timeout = kPatience);
    // The command line, for messages.
    std::string describe() const;

  private:
    void check_exit(bool block);
    void finish();

    pid_t pid_ = -1;
    bool exited_ = false; // child ended (still a zombie until finish(), keeping its pgid taken)
    bool signalled_ = false;
    int status_ = 0;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::string description_;
};

struct RunResult {
    std::optional<int> status; // std::nullopt: timed out (the child was then killed)
    std::string out;
    std::string err;
};

// Runs the program under test to completion, bounded by `timeout`.
RunResult run_and_wait(std::vector<std::string> args, Env env = {},
                       std::chrono::milliseconds timeout = kPatience);
// Runs any program to completion, bounded by `timeout`.
RunResult run_and_wait(const std::string& program, std::vector<std::string> args, Env env,
                       std::chrono::milliseconds timeout);
RunResult run_and_wait(SpawnOptions options, std::chrono::milliseconds timeout);

} // namespace testsupport
