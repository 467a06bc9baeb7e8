#include "File.h"

#include "Error.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

std::string describe(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

File::~File() { close(); }

File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

namespace {

// tryOpen's failure for a path that names something other than a regular file, told apart from
// the system's error numbers so that open() can say so in words.
constexpr int kNotRegularFile = -1;

// Opens the path; returns the descriptor, or -1 with `error` set to errno or kNotRegularFile.
int openRegular(const std::string& path, int flags, int& error) {
    // A FIFO would hold the open until a writer comes along (for ever, for a table tool): open
    // without waiting, look at what it is, and only then treat it as a file.
    const bool waitless = !(flags & O_CREAT);
    int fd;
    do {
        fd = ::open(path.c_str(), flags | (waitless ? O_NONBLOCK : 0), 0666);
    } while (fd < 0 && errno == EINTR);
    // Another program's lease on a regular file refuses an open that does not wait; this one
    // may wait for the lease to be given back as any other program's open does.
    if (fd < 0 && waitless && errno == EWOULDBLOCK) {
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int statError = errno;
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? EISDIR : st.st_mode != 0 ? kNotRegularFile : statError;
        return -1;
    }
    if (waitless) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            error = errno;
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

std::string describeOpenFailure(const std::string& what, const std::string& path, int error) {
    if (error == kNotRegularFile) return what + " " + path + ": it is not a regular file";
    return describe(what, path, error);
}

} // namespace

bool File::openAs(const std::string& path, Mode mode, int& error) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const int fd = openRegular(path, flags, error);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = path;
    return true;
}

bool File::tryOpen(const std::string& path, Mode mode) {
    int error = 0;
    if (openAs(path, mode, error)) return true;
    errno = error == kNotRegularFile ? EINVAL : error;
    return false;
}

void File::open(const std::string& path, Mode mode) {
    int error = 0;
    if (!openAs(path, mode, error)) throw Error(describeOpenFailure("Cannot open", path, error));
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint64_t File::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(describe("Cannot read the size of", path_, errno));
    return static_cast<uint64_t>(st.st_size);
}

size_t File::readAt(void* data, size_t length, uint64_t offset) const {
    auto* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, p + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(describe("Cannot read", path_, errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::readExact(void* data, size_t length, uint64_t offset) const {
    if (readAt(data, length, offset) != length)
        throw Error("Unexpected end of file in " + path_);
}

void File::writeAt(const void* data, size_t length, uint64_t offset) {
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd_, p + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(describe("Cannot write", path_, errno));
        }
        done += static_cast<size_t>(n);
    }
}

void File::truncate(uint64_t length) {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
        throw Error(describe("Cannot change the size of", path_, errno));
}

void File::sync() {
    if (::fsync(fd_) != 0) throw Error(describe("Cannot write", path_, errno));
}

namespace {
struct flock makeLock(short type, uint64_t start, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0; // required for open-file-description locks
    return fl;
}
} // namespace

bool File::tryLock(uint64_t start, uint64_t length, bool exclusive) {
    struct flock fl = makeLock(exclusive ? F_WRLCK : F_RDLCK, start, length);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        if (errno == EACCES || errno == EAGAIN) return false;
        throw Error(describe("Cannot lock", path_, errno));
    }
    return true;
}

void File::waitLock(uint64_t start, uint64_t length, bool exclusive) {
    struct flock fl = makeLock(exclusive ? F_WRLCK : F_RDLCK, start, length);
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
        if (errno == EINTR) continue;
        throw Error(describe("Cannot lock", path_, errno));
    }
}

void File::unlock(uint64_t start, uint64_t length) {
    struct flock fl = makeLock(F_UNLCK, start, length);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

namespace {

// A read from a mapped page that the file no longer has raises SIGBUS. While copy() runs, the
// handler jumps back into it; any other SIGBUS goes on to the handler that was there before.
// volatile: the compiler must not drop or move the stores around the copy, which it may do
// for a plain variable that the copy itself does not read.
thread_local sigjmp_buf* volatile t_copyJump = nullptr;
struct sigaction g_previousBus {};

void onBusError(int signal, siginfo_t* info, void* context) {
    if (t_copyJump) siglongjmp(*t_copyJump, 1);
    if (g_previousBus.sa_flags & SA_SIGINFO) {
        g_previousBus.sa_sigaction(signal, info, context);
    } else if (g_previousBus.sa_handler != SIG_IGN && g_previousBus.sa_handler != SIG_DFL) {
        g_previousBus.sa_handler(signal);
    } else {
        ::sigaction(SIGBUS, &g_previousBus, nullptr);
        ::raise(signal);
    }
}

void installBusHandler() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // Not blocked while handled, so that jumping out of the handler leaves the signal mask
        // as it was without saving it on every copy.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBus) == 0;
    }();
    (void)installed;
}

} // namespace

bool Mapping::copy(void* to, uint64_t offset, size_t length) const {
    if (!data_ || offset + length > length_) return false;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        t_copyJump = nullptr;
        return false;
    }
    t_copyJump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, data_ + offset, length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copyJump = nullptr;
    return true;
}

bool Mapping::map(const File& file, uint64_t length) {
    installBusHandler();
    reset();
    if (!file.isOpen() || length == 0) return false;
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, file.descriptor(), 0);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<const char*>(p);
    length_ = length;
    return true;
}

void Mapping::reset() {
    if (data_) ::munmap(const_cast<char*>(data_), length_);
    data_ = nullptr;
    length_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Replacing a whole file

namespace {

// The file a path names once its symbolic links are followed; the link's own folder is where a
// relative link is read from. A link to nothing yet gives the path of the file to make.
std::string followLinks(const std::string& path) {
    std::string at = path;
    // As many hops as the system itself follows before it gives up (ELOOP).
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) throw Error(describe("Cannot replace", path, errno));
        if (static_cast<size_t>(n) >= to.size()) continue; // it changed under us: read it again
        to.resize(static_cast<size_t>(n));
        at = to.front() == '/' ? to : folderOf(at) + to;
    }
    throw Error(describe("Cannot replace", path, ELOOP));
}

// Six characters of a name no one else is likely to pick; O_EXCL settles the rest.
std::string uniqueSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^
                                        (static_cast<uint64_t>(::getpid()) << 32)};
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

} // namespace

AtomicFile::AtomicFile(const std::string& target, unsigned newFilePermissions)
    : target_(followLinks(target)) {
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) throw Error(describe("Cannot replace", target_, EISDIR));
    if (replacing && !S_ISREG(old.st_mode))
        throw Error(describeOpenFailure("Cannot replace", target_, kNotRegularFile));

    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary_ = target_ + "." + uniqueSuffix();
        fd = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(newFilePermissions & 07777));
        if (fd < 0 && errno != EINTR && (errno != EEXIST || attempt >= 100)) {
            const int error = errno;
            temporary_.clear();
            throw Error(describe("Cannot create a new file beside", target_, error));
        }
    }
    file_.fd_ = fd;
    file_.path_ = target_;
    if (replacing) {
        // Best effort: only the owner's group may be given (the owner itself only by root), and
        // a file system without Unix permissions refuses both; the new bytes matter more, and a
        // refusal keeps what the file was made with. The group first, since changing it may
        // clear the set-ID bits that the mode then restores.
        [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }
}

AtomicFile::~AtomicFile() {
    file_.close();
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::commit() {
    if (committed_) return;
    file_.sync();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw Error(describe("Cannot replace", target_, errno));
    committed_ = true;
    // The rename is in the folder: until the folder is on the disk too, a crash may bring back
    // the old file, or neither.
    const std::string folder = folderOf(target_);
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write in but not read cannot be opened; its rename is as durable as the
    // system makes it without being asked.
    if (fd < 0) return;
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all (EINVAL); that is no failure of ours.
    if (synced != 0 && error != EINVAL)
        throw Error(describe("Cannot write the folder of", target_, error));
}

File AtomicFile::release() {
    if (!committed_) throw Error("The new " + target_ + " is not in place yet");
    return std::move(file_);
}

std::optional<std::string> findFileIgnoringCase(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    if (fs::is_regular_file(dir / name, ec)) return folder + name;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (equalIgnoringCase(entry, name) && it->is_regular_file(ec)) return folder + entry;
    }
    return std::nullopt;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string tableNameOf(const std::string& path) {
    std::string name = path.substr(folderOf(path).size());
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace dbase
