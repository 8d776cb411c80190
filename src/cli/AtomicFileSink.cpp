#include "AtomicFileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorvel::cli {

namespace {

// Follows symbolic links so that a link to a page is updated, not replaced by a plain file.
std::string ResolveTarget(const std::string &path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

std::string FolderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

AtomicFileSink::AtomicFileSink(std::string path) : path_(std::move(path)), target_(ResolveTarget(path_)) {
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) Fail(EISDIR);
    if (exists && !S_ISREG(existing.st_mode)) throw OutputError(path_, "Not a regular file");
    // Renaming would succeed even over a file the user may not write; refuse as writing it would.
    if (exists && ::access(target_.c_str(), W_OK) != 0) Fail(errno);

    std::string pattern = FolderOf(target_) + "/.hhk2html-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    temp_ = name.data();

    // A new file gets the usual mode for new files; an existing one keeps its own.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) Fail(errno);
}

AtomicFileSink::~AtomicFileSink() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void AtomicFileSink::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

void AtomicFileSink::Commit() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
}

void AtomicFileSink::Fail(int error) const { throw OutputError(path_, std::strerror(error)); }

}  // namespace quorvel::cli
