/*
 * Starts child processes for tests and follows each one until its whole process group is gone.
 * ProgramRun's constructor resolves the program through PATH and builds argv and the environment
 * in the parent, then forks. child_exec makes the child the leader of its own group, resets
 * signals, moves descriptors to fixed numbers and execs; it reports an exec failure's errno
 * through a close-on-exec pipe that the parent reads before the constructor returns. Output goes
 * to memory files that can be read again at any time. check_exit records the exit without reaping,
 * and finish kills the group, waits for it to die, then reaps.
 */
#include "tests/support/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/securebits.h>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

#ifndef TOBRENZA_BIN
#error "TOBRENZA_BIN must name the built program"
#endif
#ifndef TOBRENZA_SOURCE_DIR
#error "TOBRENZA_SOURCE_DIR must name the source tree"
#endif

// Descriptor numbers inside the child.
constexpr int kPassedFd = 3;
// The child's copy of the error pipe. It is close-on-exec, so a successful execve closes it and
// the parent's read sees end of file instead of an errno.
constexpr int kExecErrorFd = 4;

// Reads errno when it is called, so callers build the text before anything else can change errno
// (as at the descriptor set-up, before the closes).
std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The S_ISREG test matters because access(X_OK) also succeeds on a searchable directory of the
// same name.
bool is_executable_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Resolves a bare program name through PATH, in the parent: the child should only exec.
std::string resolve_program(const std::string& program) {
    if (program.empty()) throw std::invalid_argument("empty program name");
    // A name with a slash is used as given; a relative one is resolved by execve after the child's
    // chdir, so against options.cwd when one is set.
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The condition is <= so that a trailing colon still gives one last empty entry: "/bin:" tries
    // "/bin/prog", then "./prog".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    throw std::runtime_error("program not found in PATH: " + program);
}

// Inherited entries whose names appear in `changes` are dropped; then each change that has a value
// is appended, so a std::nullopt value removes the variable.
std::vector<std::string> build_environment(const Env& changes) {
    std::vector<std::string> result;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (changes.find(name) == changes.end()) result.push_back(std::move(entry));
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The pointers point into the strings' own buffers, so `strings` must outlive the result and stay
// unchanged; the trailing nullptr ends the list, as execve requires.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// pread from offset zero leaves the file offset alone, and the child shares that offset when it
// writes, so reading never disturbs its output. A closed or moved-from descriptor (-1) reads as
// empty.
std::string read_whole(int fd) {
    if (fd < 0) return {};
    std::string result;
    char buffer[8192];
    off_t offset = 0;
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    return result;
}

// True while a process other than a zombie belongs to process group `pgid`.
bool group_has_live_members(pid_t pgid) {
    // When /proc cannot be opened this reports no members, so finish stops waiting at once.
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        if (!std::getline(stat_file, stat)) continue;
        // "pid (comm) state ppid pgrp ...": comm may hold spaces, so parse after the last ')'.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        long ppid = 0, pgrp = 0;
        // Zombie ('Z') and dead ('X') processes no longer run, so they do not count. A process
        // that vanished after readdir fails at getline and is skipped.
        if (fields >> state >> ppid >> pgrp && pgrp == pgid && state != 'Z' && state != 'X') {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void child_exec(const char* path, char* const* argv, char* const* envp,
                             const char* cwd, int in_fd, int out_fd, int err_fd, int pass_fd,
                             int error_fd, int death_signal, const rlimit* file_size,
                             bool as_a_user, pid_t parent) {
    // The child becomes its group's leader, with a pgid equal to its pid, which is what signal()
    // and finish() reach through -pid_.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, death_signal);
    // Guards the window between fork and prctl: if the parent has already gone, the death signal
    // would never come.
    if (getppid() != parent) _exit(127); // the parent died before prctl took effect

    sigset_t none;
    sigemptyset(&none);
    // The signal mask and ignored dispositions survive execve, so the child starts with none
    // blocked and every handler at its default. sigaction fails harmlessly for SIGKILL and
    // SIGSTOP.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    if (file_size != nullptr && setrlimit(RLIMIT_FSIZE, file_size) != 0) _exit(127);
    // Only a root child with as_a_user set drops root's special treatment; the bits are locked so
    // that it cannot take them back.
    if (as_a_user && geteuid() == 0) prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED);

    // Move every source above the target range first, so no dup2 clobbers a later source.
    int sources[5] = {in_fd, out_fd, err_fd, pass_fd, error_fd};
    for (int& fd : sources)
        if (fd >= 0) fd = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (dup2(sources[0], 0) < 0 || dup2(sources[1], 1) < 0 || dup2(sources[2], 2) < 0) _exit(127);
    if (sources[3] >= 0 && dup2(sources[3], kPassedFd) < 0) _exit(127);
    // dup2 clears close-on-exec on its target, so the flag has to be set again on the next line
    // for a successful exec to close the pipe.
    if (dup2(sources[4], kExecErrorFd) < 0) _exit(127);
    fcntl(kExecErrorFd, F_SETFD, FD_CLOEXEC);
    // Without a descriptor to pass, an inherited fd 3 is closed so that it cannot leak into the
    // program.
    if (sources[3] < 0) close(kPassedFd);
    // Closes every descriptor above 4, including the close-on-exec copies made above; the loop is
    // the fallback where close_range fails.
    if (close_range(kExecErrorFd + 1, ~0U, 0) != 0)
        for (int fd = kExecErrorFd + 1; fd < 65536; ++fd) close(fd);

    int err = 0;
    // A failed chdir skips execve, and its errno is then reported like an exec failure.
    if (cwd == nullptr || chdir(cwd) == 0) {
        execve(path, argv, envp);
    }
    err = errno;
    ssize_t ignored = write(kExecErrorFd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

} // namespace

std::string default_program() {
    return TOBRENZA_BIN;
}

std::string source_path(const std::string& relative) {
    return std::string(TOBRENZA_SOURCE_DIR) + "/" + relative;
}

// An empty TMPDIR counts as unset. mkdtemp fills in the XXXXXX in place, which is why it gets the
// string's own buffer.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tobrenza-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(errno_text("mkdtemp " + pattern));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

ProgramRun::ProgramRun(std::vector<std::string> args, Env env)
    : ProgramRun(SpawnOptions{default_program(), std::move(args), std::move(env)}) {}

ProgramRun::ProgramRun(std::string program, std::vector<std::string> args, Env env)
    : ProgramRun(SpawnOptions{std::move(program), std::move(args), std::move(env)}) {}

ProgramRun::ProgramRun(SpawnOptions options) {
    description_ = options.program;
    for (const auto& a : options.args) description_ += " " + a;

    std::string path = resolve_program(options.program);
    // argv[0] is the name as given, not the path resolved from PATH.
    std::vector<std::string> argv_strings{options.program};
    argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_strings = build_environment(options.env);
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);

    // Every descriptor is created close-on-exec so that it cannot leak into other children; in
    // this child, dup2 gives clean copies at 0 to 4.
    int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    out_fd_ = memfd_create("child-stdout", MFD_CLOEXEC);
    err_fd_ = memfd_create("child-stderr", MFD_CLOEXEC);
    int error_pipe[2] = {-1, -1};
    // When set-up fails, only the descriptors that did open are closed, and the message is taken
    // first so that it carries the failing call's errno.
    if (in_fd < 0 || out_fd_ < 0 || err_fd_ < 0 || pipe2(error_pipe, O_CLOEXEC) != 0) {
        std::string message = errno_text("cannot set up child descriptors");
        for (int fd : {in_fd, out_fd_, err_fd_, error_pipe[0], error_pipe[1]})
            if (fd >= 0) close(fd);
        throw std::runtime_error(message);
    }

    rlimit file_size{};
    // Setting the soft and hard limits to the same value keeps the child from raising the soft
    // one.
    if (options.file_size_limit) file_size.rlim_cur = file_size.rlim_max = *options.file_size_limit;
    // Taken before fork so the child can tell whether it has been handed to another parent.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0)
        child_exec(path.c_str(), argv.data(), envp.data(),
                   options.cwd.empty() ? nullptr : options.cwd.c_str(), in_fd, out_fd_, err_fd_,
                   options.pass_fd, error_pipe[1], options.death_signal,
                   options.file_size_limit ? &file_size : nullptr, options.as_a_user, parent);
    // Saved because the close calls below may change errno.
    int fork_errno = errno;
    close(in_fd);
    // The parent's write end must be closed here: otherwise the read below never sees end of file
    // after a successful exec and blocks.
    close(error_pipe[1]);
    if (pid < 0) {
        close(error_pipe[0]);
        close(out_fd_);
        close(err_fd_);
        errno = fork_errno;
        throw std::runtime_error(errno_text("fork failed for " + description_));
    }
    pid_ = pid;
    // Doing it in both processes means the group exists before the parent can first signal -pid_.
    setpgid(pid, pid); // also done by the child; whichever runs first wins the race harmlessly

    // The error pipe closes on a successful exec; otherwise it carries execve's errno.
    int exec_errno = 0;
    ssize_t n;
    do n = read(error_pipe[0], &exec_errno, sizeof exec_errno);
    while (n < 0 && errno == EINTR);
    close(error_pipe[0]);
    // A full errno means execve failed. The destructor does not run for a constructor that throws,
    // so finish() here reaps the child (exit 127) and closes the memory files.
    if (n == static_cast<ssize_t>(sizeof exec_errno)) {
        finish();
        throw std::runtime_error("cannot execute " + path +
                                 (options.cwd.empty() ? "" : " in " + options.cwd) + ": " +
                                 std::strerror(exec_errno));
    }
}

ProgramRun::~ProgramRun() {
    finish();
}

// The source is left with pid and descriptors at -1, so its destructor does nothing.
ProgramRun::ProgramRun(ProgramRun&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exited_(other.exited_), signalled_(other.signalled_),
      status_(other.status_), out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)), description_(std::move(other.description_)) {}

ProgramRun& ProgramRun::operator=(ProgramRun&& other) noexcept {
    if (this != &other) {
        // The child this object held is ended and reaped before the other's is taken over.
        finish();
        pid_ = std::exchange(other.pid_, -1);
        exited_ = other.exited_;
        signalled_ = other.signalled_;
        status_ = other.status_;
        out_fd_ = std::exchange(other.out_fd_, -1);
        err_fd_ = std::exchange(other.err_fd_, -1);
        description_ = std::move(other.description_);
    }
    return *this;
}

// Records the child's status without reaping it: the zombie keeps the process group id
// reserved, so a later group kill cannot hit an unrelated process.
void ProgramRun::check_exit(bool block) {
    if (pid_ <= 0 || exited_) return;
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie; without WNOHANG the call blocks until the child exits.
    int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    int rc;
    do rc = waitid(P_PID, static_cast<id_t>(pid_), &info, flags);
    while (rc < 0 && errno == EINTR);
    if (rc < 0 && errno == ECHILD) { // reaped elsewhere (e.g. SIGCHLD ignored): status unknown
        exited_ = true;
        status_ = -1;
        return;
    }
    // With WNOHANG and no exit yet, waitid succeeds but leaves si_pid 0.
    if (rc < 0 || info.si_pid == 0) return;
    exited_ = true;
    signalled_ = info.si_code != CLD_EXITED;
    // Any end other than a normal exit counts as signalled: a child killed by SIGKILL (9) gives
    // 137.
    status_ = signalled_ ? 128 + info.si_status : info.si_status;
}

bool ProgramRun::running() {
    check_exit(false);
    return pid_ > 0 && !exited_;
}

std::optional<int> ProgramRun::exit_status() {
    check_exit(false);
    if (!exited_) return std::nullopt;
    return status_;
}

std::optional<int> ProgramRun::wait_exit(std::chrono::milliseconds timeout) {
    // Polls every 5 ms; exit_status() then reports std::nullopt when the child is still running at
    // the deadline.
    wait_until([&] { return !running(); }, timeout, 5ms);
    return exit_status();
}

void ProgramRun::signal(int sig) {
    // The negative pid targets the whole group; after finish() pid_ is -1 and nothing is sent.
    if (pid_ > 0) kill(-pid_, sig);
}

int ProgramRun::terminate(std::chrono::milliseconds grace) {
    // Without a child, or once it has ended, the recorded status comes back unchanged and nothing
    // is sent.
    if (pid_ <= 0) return status_;
    if (!running()) return status_;
    signal(SIGTERM);
    if (!wait_exit(grace)) {
        signal(SIGKILL);
        // After SIGKILL the blocking wait returns once the child is gone, so the status is set
        // when this returns.
        check_exit(true);
    }
    return status_;
}

void ProgramRun::finish() {
    if (pid_ <= 0) return;
    terminate();
    // Whatever the child left behind in its group goes too; wait until it has actually died
    // so that no process of the run outlives this call.
    kill(-pid_, SIGKILL);
    // The wait is bounded to two seconds; after that, reaping goes ahead regardless.
    wait_until([&] { return !group_has_live_members(pid_); }, 2000ms, 2ms);
    int rc;
    // Reaping comes only after the group has died, because it frees the pgid for reuse.
    do rc = waitpid(pid_, nullptr, 0);
    while (rc < 0 && errno == EINTR);
    pid_ = -1;
    // Once these are closed, stdout_text() and stderr_text() return empty strings.
    for (int* fd : {&out_fd_, &err_fd_})
        if (*fd >= 0) close(std::exchange(*fd, -1));
}

std::string ProgramRun::stdout_text() const {
    return read_whole(out_fd_);
}
std::string ProgramRun::stderr_text() const {
    return read_whole(err_fd_);
}
std::string ProgramRun::describe() const {
    return description_;
}

bool ProgramRun::wait_for_stdout(const std::string& needle, std::chrono::milliseconds timeout) {
    // Each poll reads the whole output again from the beginning.
    return wait_until([&] { return stdout_text().find(needle) != std::string::npos; }, timeout);
}

bool ProgramRun::wait_for_stderr(const std::string& needle, std::chrono::milliseconds timeout) {
    return wait_until([&] { return stderr_text().find(needle) != std::string::npos; }, timeout);
}

namespace {
RunResult collect(ProgramRun& run, std::chrono::milliseconds timeout) {
    RunResult result;
    result.status = run.wait_exit(timeout);
    // After a timeout the child is ended with a 500 ms grace, but status stays std::nullopt;
    // output is read before the run's destructor closes the files.
    if (!result.status) run.terminate(500ms);
    result.out = run.stdout_text();
    result.err = run.stderr_text();
    return result;
}
} // namespace

RunResult run_and_wait(std::vector<std::string> args, Env env, std::chrono::milliseconds timeout) {
    ProgramRun run(std::move(args), std::move(env));
    return collect(run, timeout);
}

RunResult run_and_wait(const std::string& program, std::vector<std::string> args, Env env,
                       std::chrono::milliseconds timeout) {
    ProgramRun run(program, std::move(args), std::move(env));
    return collect(run, timeout);
}

RunResult run_and_wait(SpawnOptions options, std::chrono::milliseconds timeout) {
    ProgramRun run(std::move(options));
    return collect(run, timeout);
}

} // namespace testsupport
