#include "index/files/OutputFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "index/files/SignalsHeld.h"
#include "index/files/WriteAll.h"

namespace quorvel {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The path the kernel reached for an open descriptor; empty when /proc cannot tell.
std::string KernelPath(int fd) {
    std::array<char, PATH_MAX> buffer{};
    const ssize_t size = ::readlink(ProcPath(fd).c_str(), buffer.data(), buffer.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= buffer.size() || buffer[0] != '/') return {};
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

// Splits at the last slash, as text: "a/b" gives "a" and "b", "b" gives "." and "b".
std::pair<std::string, std::string> FolderAndName(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Random letters in a temporary name, and how many names are tried before giving up.
constexpr std::size_t kRandomLetters = 8;
constexpr int kNameAttempts = 100;
// What of NAME_MAX a temporary name needs beside the target's name: two dots, the letters, and spare.
constexpr std::size_t kTemporaryNameRoom = 16;

// ".NAME.XXXXXXXX" beside NAME: hidden, and recognisably ours should a kill land in the instant it exists.
std::string TemporaryName(const std::string &name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<unsigned char, kRandomLetters> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        const auto mix = static_cast<unsigned long>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
        for (std::size_t i = 0; i < random.size(); ++i)
            random[i] = static_cast<unsigned char>(mix >> (i * 5));
    }
    std::string temp(1, '.');
    temp.append(name, 0, NAME_MAX - kTemporaryNameRoom).push_back('.');
    for (const unsigned char byte : random) temp += kLetters[byte % (sizeof kLetters - 1)];
    return temp;
}

// Gives the unnamed file open as fd the name in folder. Without /proc, only a privileged process can.
int LinkUnnamed(int fd, int folder, const std::string &name) {
    if (::linkat(AT_FDCWD, ProcPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);
}

std::string Join(const std::string &folder, const std::string &name) {
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// Named files to remove should a fatal signal end the process: a few slots, written before they are
// armed so that a handler never sees half a path.
struct Leftover {
    std::array<char, PATH_MAX> path{};
    volatile std::sig_atomic_t armed = 0;
};
std::array<Leftover, 4> g_leftovers;

int ArmLeftover(const std::string &path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < g_leftovers.size(); ++i) {
        if (g_leftovers[i].armed) continue;
        std::memcpy(g_leftovers[i].path.data(), path.c_str(), path.size() + 1);
        g_leftovers[i].armed = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void DisarmLeftover(int &slot) {
    if (slot >= 0) g_leftovers[static_cast<std::size_t>(slot)].armed = 0;
    slot = -1;
}

extern "C" void RemoveLeftoversAndDie(int signal) {
    for (const Leftover &leftover : g_leftovers) {
        if (leftover.armed) ::unlink(leftover.path.data());
    }
    ::raise(signal);  // installed with SA_RESETHAND | SA_NODEFER: this ends the process
}

}  // namespace

// ---- OutputTarget ----

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)) {
    try {
        Resolve();
    } catch (...) {
        if (folder_ >= 0) ::close(folder_);
        throw;
    }
}

OutputTarget::~OutputTarget() {
    if (folder_ >= 0) ::close(folder_);
}

void OutputTarget::Resolve() {
    // O_PATH opens anything without side effects, so a FIFO or device is refused before it is opened
    // for writing; the kernel follows links here exactly as it does for `>`.
    const int probe = ::open(path_.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0) {
        if (errno != ENOENT) throw OutputFileError(path_, ErrnoText(errno));
        ResolveNew();
        return;
    }
    struct stat info {};
    const int statError = ::fstat(probe, &info) == 0 ? 0 : errno;
    ::close(probe);
    if (statError != 0) throw OutputFileError(path_, ErrnoText(statError));
    if (S_ISDIR(info.st_mode)) throw OutputFileError(path_, ErrnoText(EISDIR));
    if (!S_ISREG(info.st_mode)) throw OutputFileError(path_, "Not a regular file");

    // Opened for writing (never truncated) so that the kernel checks permission and its rules for
    // files in sticky folders as `>` would; the content itself goes elsewhere.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw OutputFileError(path_, ErrnoText(errno));
    ResolveOpen(fd);
    exists_ = true;
}

void OutputTarget::ResolveNew() {
    if (!path_.empty() && path_.back() == '/') throw OutputFileError(path_, ErrnoText(EISDIR));
    auto [folderText, name] = FolderAndName(path_);
    folder_ = ::open(folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw OutputFileError(path_, ErrnoText(errno));

    struct stat entry {};
    if (::fstatat(folder_, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        name_ = std::move(name);
        folderPath_ = KernelPath(folder_);
        if (folderPath_.empty()) folderPath_ = std::move(folderText);
        return;
    }
    // A dangling link: the kernel follows it, under its own rules, by creating the target. That
    // shows where the page goes; the empty file goes again at once, so that a run that fails or is
    // killed leaves the link dangling as it was. The page is linked in at that name at the end.
    SignalsHeld held;
    const int fd =
        ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    const int openError = errno;
    ::close(folder_);
    folder_ = -1;
    if (fd < 0) throw OutputFileError(path_, ErrnoText(openError));
    const bool made = ::fstat(fd, &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_size == 0;
    ResolveOpen(fd);
    if (made)
        ::unlinkat(folder_, name_.c_str(), 0);
    else
        exists_ = true;  // someone made it meanwhile: it is replaced like any file
}

void OutputTarget::ResolveOpen(int fd) {
    struct stat info {};
    const int statError = ::fstat(fd, &info) == 0 ? 0 : errno;
    std::string real = KernelPath(fd);
    ::close(fd);
    if (statError != 0) throw OutputFileError(path_, ErrnoText(statError));
    if (!S_ISREG(info.st_mode)) throw OutputFileError(path_, "Not a regular file");
    status_ = info;

    // Without /proc the path as given must name the file itself, which the check below makes sure of.
    auto [folderText, name] = FolderAndName(real.empty() ? path_ : real);
    folder_ = ::open(folderText.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw OutputFileError(path_, ErrnoText(errno));
    folderPath_ = std::move(folderText);
    name_ = std::move(name);
    struct stat entry {};
    if (::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(entry, info))
        throw OutputFileError(path_, "Changed while being opened");
}

bool OutputTarget::IsSameFileAs(const std::string &otherPath) const {
    struct stat other {};
    return exists_ && ::stat(otherPath.c_str(), &other) == 0 && SameFile(other, status_);
}

bool OutputTarget::IsSameFileAs(int fd) const {
    struct stat other {};
    return exists_ && ::fstat(fd, &other) == 0 && SameFile(other, status_);
}

void OutputTarget::ApplyOwnerAndMode(int fd) const {
    if (!exists_) return;
    // Only root may give a file away; anyone may keep the group if they belong to it.
    if (::fchown(fd, status_.st_uid, status_.st_gid) != 0) {
        if (errno != EPERM) throw OutputFileError(path_, ErrnoText(errno));
        if (::fchown(fd, static_cast<uid_t>(-1), status_.st_gid) != 0 && errno != EPERM)
            throw OutputFileError(path_, ErrnoText(errno));
    }
    // Set-user-ID and set-group-ID belong to the old content, not to a page written over it.
    if (::fchmod(fd, status_.st_mode & 0777) != 0) throw OutputFileError(path_, ErrnoText(errno));
}

// ---- OutputFile ----

OutputFile::OutputFile(std::string path) : target_(std::move(path)) {
    try {
        // Unnamed until complete: no failure, signal or kill can leave it behind.
        fd_ = ::openat(target_.Folder(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
            OpenNamedTemporary();
        }
        target_.ApplyOwnerAndMode(fd_);
    } catch (...) {
        Discard();
        throw;
    }
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlinkat(target_.Folder(), temp_.c_str(), 0);
    temp_.clear();
    DisarmLeftover(leftover_);
}

// For file systems without unnamed files; the name is removed on failure and on fatal signals.
void OutputFile::OpenNamedTemporary() {
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        const std::string name = TemporaryName(target_.Name());
        SignalsHeld held;  // the name and its slot appear together
        fd_ = ::openat(target_.Folder(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       0666);
        if (fd_ < 0 && errno != EEXIST) Fail(errno);
        if (fd_ >= 0) {
            temp_ = name;
            leftover_ = ArmLeftover(Join(target_.FolderPath(), name));
        }
    }
    if (fd_ < 0) Fail(EEXIST);
}

void OutputFile::Write(std::string_view bytes) {
    if (const int error = WriteAll(fd_, bytes)) Fail(error);
}

void OutputFile::Commit() {
    if (temp_.empty()) {
        CommitUnnamed();
    } else {
        CommitNamed();
    }
}

void OutputFile::CommitUnnamed() {
    const int folder = target_.Folder();
    const std::string &name = target_.Name();
    SignalsHeld held;  // a temporary name lives only between linkat and renameat
    // A new name needs no temporary at all: linking fails rather than replace anything that appeared.
    if (!target_.Exists()) {
        if (LinkUnnamed(fd_, folder, name) == 0) return Close();
        if (errno != EEXIST) Fail(errno);
    }
    std::string temp;
    for (int attempt = 0; attempt < kNameAttempts && temp.empty(); ++attempt) {
        const std::string candidate = TemporaryName(name);
        if (LinkUnnamed(fd_, folder, candidate) == 0)
            temp = candidate;
        else if (errno != EEXIST)
            Fail(errno);
    }
    if (temp.empty()) Fail(EEXIST);
    const int closeError = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    const int renameError = closeError != 0                                               ? closeError
                            : ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0
                                                                                          : errno;
    if (renameError != 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        Fail(renameError);
    }
}

void OutputFile::CommitNamed() {
    Close();
    SignalsHeld held;
    if (::renameat(target_.Folder(), temp_.c_str(), target_.Folder(), target_.Name().c_str()) != 0)
        Fail(errno);
    temp_.clear();
    DisarmLeftover(leftover_);
}

void OutputFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
}

void OutputFile::Fail(int error) const {
    throw OutputFileError(target_.Path(), ErrnoText(error));
}

// ---- signals ----

void RemoveOutputLeftoversOnFatalSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Every signal whose default ends the process and that comes from outside it (a crash is left to
    // the kernel: no code can be trusted to run in a process that faulted).
    std::vector<int> signals{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU,  SIGALRM,
                             SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    for (const int signal : signals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveLeftoversAndDie;
        ::sigfillset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace quorvel
