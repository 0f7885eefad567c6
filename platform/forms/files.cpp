#include "platform/forms/files.h"

#include "platform/forms/file_io.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {
namespace {

constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 255;

// Descriptors of the open files by number; -1 where none is open.
std::array<int, kLastNumber + 1> g_open = [] {
    std::array<int, kLastNumber + 1> a{};
    a.fill(-1);
    return a;
}();

// Closes a descriptor when it goes out of scope.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

// Splits a path into its folder, opened as open_private_folder does, and the last name.
int open_parent(const std::string& path, std::string& leaf) {
    std::string::size_type slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return -1;
    return open_private_folder(folder);
}

bool valid_number(int n) {
    return n >= kFirstNumber && n <= kLastNumber;
}

bool open_as(const std::string& path, int file_number, int flags, mode_t mode) {
    if (!valid_number(file_number) || g_open[file_number] >= 0) return false;
    std::string leaf;
    Fd folder(open_parent(path, leaf));
    if (!folder.ok()) return false;
    // O_NONBLOCK: a FIFO in the file's place must not hang the open; it is refused below.
    int fd = ::openat(folder.get(), leaf.c_str(),
                      flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    g_open[file_number] = fd;
    return true;
}

[[noreturn]] void copy_failed(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}

// Copies everything from one descriptor to another; the errno of a failure, else 0.
int copy_contents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (!write_all(to, buffer, static_cast<std::size_t>(n))) return errno ? errno : EIO;
    }
}

std::string user_id() {
    return std::to_string(static_cast<unsigned long>(::geteuid()));
}

} // namespace

FileRead read_plain_file(int fd, std::string& text, std::size_t limit) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return FileRead::unreadable;
    if (!S_ISREG(st.st_mode)) return FileRead::not_plain;
    // A file larger than the limit is refused before anything is read, however sparse it is.
    if (static_cast<std::uintmax_t>(st.st_size) > limit) return FileRead::too_big;
    // A file that grows while it is read stops within a buffer of the limit.
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FileRead::unreadable;
        if (n == 0) return FileRead::read;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit) return FileRead::too_big;
    }
}

bool write_all(int fd, const char* data, std::size_t count) {
    // A write beyond the process's file-size limit then fails with EFBIG, as any other
    // failed write does, instead of the signal ending the program with a part of a file.
    static const bool size_limit_is_an_error = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)size_limit_is_an_error;
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string private_runtime_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        Fd fd(open_private_folder(runtime));
        if (fd.ok()) return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    std::string folder = base + "/tobrenza-" + user_id();
    ::mkdir(folder.c_str(), 0700); // an existing one is checked like a new one
    if (Fd(open_private_folder(folder)).ok()) return folder;
    // Something else holds the name (another user's folder, a link, a file, a folder others
    // may write in): a fresh folder of our own under a name that no one had taken.
    std::string fresh = folder + "-XXXXXX";
    if (!::mkdtemp(fresh.data())) return "";
    if (Fd(open_private_folder(fresh)).ok()) return fresh;
    ::rmdir(fresh.c_str());
    return "";
}

void release_private_runtime_folder(const std::string& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (folder.empty() || (runtime && folder == runtime)) return;
    ::rmdir(folder.c_str()); // fails, harmlessly, while anything is in it
}

int FreeFile() {
    for (int n = kFirstNumber; n <= kLastNumber; ++n)
        if (g_open[n] < 0) return n;
    return 0;
}

bool Kill(const std::string& path) {
    std::string leaf;
    Fd folder(open_parent(path, leaf));
    return folder.ok() && ::unlinkat(folder.get(), leaf.c_str(), 0) == 0;
}

bool MkDir(const std::string& path) {
    std::string leaf;
    Fd folder(open_parent(path, leaf));
    return folder.ok() && ::mkdirat(folder.get(), leaf.c_str(), 0700) == 0;
}

bool RmDir(const std::string& path) {
    std::string leaf;
    Fd folder(open_parent(path, leaf));
    return folder.ok() && ::unlinkat(folder.get(), leaf.c_str(), AT_REMOVEDIR) == 0;
}

bool OpenForReading(const std::string& path, int file_number) {
    return open_as(path, file_number, O_RDONLY, 0);
}

bool OpenForWriting(const std::string& path, int file_number) {
    return open_as(path, file_number, O_WRONLY | O_CREAT | O_EXCL, 0600);
}

std::size_t Get(int file_number, void* buffer, std::size_t count) {
    if (!valid_number(file_number) || g_open[file_number] < 0) return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(g_open[file_number], out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

long long LOF(int file_number) {
    struct stat st {};
    if (!valid_number(file_number) || g_open[file_number] < 0 ||
        ::fstat(g_open[file_number], &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

bool Put(int file_number, const void* data, std::size_t count) {
    if (!valid_number(file_number) || g_open[file_number] < 0) return false;
    return write_all(g_open[file_number], static_cast<const char*>(data), count);
}

bool Close(int file_number) {
    if (!valid_number(file_number) || g_open[file_number] < 0) return false;
    int fd = g_open[file_number];
    g_open[file_number] = -1;
    return ::close(fd) == 0;
}

void FileCopy(const std::string& source, const std::string& target) {
    // O_NONBLOCK: a FIFO in the source's place must not hang the copy; it is refused below.
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!in.ok()) {
        if (errno == ENOENT) throw std::runtime_error("File not found: " + source);
        copy_failed("Cannot read", source, errno);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) copy_failed("Cannot read", source, errno);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("Not a file: " + source);
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    std::string::size_type slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    // The new file gets a name of its own (made with O_EXCL), so nothing planted is written.
    std::string temporary = folder + "." + leaf + ".XXXXXX";
    Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.ok()) copy_failed("Cannot write", target, errno);

    int error = copy_contents(in.get(), out.get());
    if (error == 0 && ::fchmod(out.get(), st.st_mode & 0777) != 0) error = errno;
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        copy_failed("Cannot copy " + source + " to", target, error);
    }
}

} // namespace forms
