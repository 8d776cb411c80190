#include "index/chm/TopicFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "index/files/SignalsHeld.h"
#include "index/files/WriteAll.h"

namespace quorvel::chm {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::string Join(const std::string &folder, const std::vector<std::string> &steps, std::size_t count) {
    std::string path = folder;
    for (std::size_t i = 0; i < count; ++i) {
        if (!path.empty() && path.back() != '/') path += '/';
        path += steps[i];
    }
    return path;
}

// O_NOFOLLOW refuses a link with ELOOP, or with ENOTDIR when a folder was asked for.
std::string OpenErrorText(int parent, const std::string &name, int error) {
    struct stat info {};
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return "is a symbolic link; not followed";
    return std::strerror(error);
}

void WriteAll(int fd, std::string_view bytes, const std::string &path) {
    if (const int error = quorvel::WriteAll(fd, bytes)) throw TopicWriteError(path, std::strerror(error));
}

// Opens (making it when missing) each folder of steps but the last below root, never through a link.
int OpenFolders(int root, const std::string &folder, const std::vector<std::string> &steps) {
    Descriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (current.Get() < 0) throw TopicWriteError(folder, std::strerror(errno));
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const char *name = steps[i].c_str();
        if (::mkdirat(current.Get(), name, 0777) != 0 && errno != EEXIST)
            throw TopicWriteError(Join(folder, steps, i + 1), std::strerror(errno));
        const int next = ::openat(current.Get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            throw TopicWriteError(Join(folder, steps, i + 1), OpenErrorText(current.Get(), steps[i], errno));
        current.Reset(next);
    }
    return current.Release();
}

// Whether the file may be written: an existing one only with replace, and only a regular file.
void CheckReplaceable(const struct stat &info, const std::string &path, bool replace) {
    if (!replace) throw TopicWriteError(path, "File exists (--force replaces it)");
    if (!S_ISREG(info.st_mode)) throw TopicWriteError(path, "exists and is not a regular file; not replaced");
}

// The file's bytes go to an unnamed file in its folder (O_TMPFILE), which takes a hidden name and at
// once its own, with signals held, only when they are all there: no failure or signal leaves a
// half-written topic under any name. Where the file system has no unnamed files, a hidden named one
// is written instead, removed on failure. O_EXCL with O_NOFOLLOW never writes through a link or into
// an existing file; the rename replaces a link itself, never what it leads to.
class TopicFile {
public:
    TopicFile(int parent, std::string name, std::string path)
        : parent_(parent), name_(std::move(name)), path_(std::move(path)) {
        fd_ = ::openat(parent_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw TopicWriteError(path_, std::strerror(errno));
        constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temporary_ = HiddenName(attempt);
            fd_ = ::openat(parent_, temporary_.c_str(), kFlags, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt > 100))
                throw TopicWriteError(path_, std::strerror(errno));
        }
    }
    ~TopicFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && !temporary_.empty()) ::unlinkat(parent_, temporary_.c_str(), 0);
    }
    TopicFile(const TopicFile &) = delete;
    TopicFile &operator=(const TopicFile &) = delete;

    int Get() const { return fd_; }
    void Commit(bool replace) {
        const SignalsHeld held;  // a hidden name lives only between its link and the rename
        if (temporary_.empty()) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
            for (int attempt = 0; temporary_.empty(); ++attempt) {
                const std::string candidate = HiddenName(attempt);
                // Without /proc only a privileged process can name an unnamed file.
                if (::linkat(AT_FDCWD, proc.c_str(), parent_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                    (errno == ENOENT && ::linkat(fd_, "", parent_, candidate.c_str(), AT_EMPTY_PATH) == 0))
                    temporary_ = candidate;
                else if (errno != EEXIST || attempt > 100)
                    throw TopicWriteError(path_, std::strerror(errno));
            }
        }
        if (::close(std::exchange(fd_, -1)) != 0) throw TopicWriteError(path_, std::strerror(errno));
        struct stat info {};
        if (::fstatat(parent_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            CheckReplaceable(info, path_, replace);
        if (::renameat(parent_, temporary_.c_str(), parent_, name_.c_str()) != 0)
            throw TopicWriteError(path_, std::strerror(errno));
        committed_ = true;
    }

private:
    std::string HiddenName(int attempt) const {
        return "." + name_ + ".quorvel-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    }

    int parent_;
    std::string name_, path_, temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// The path of name below the real path of its folder, for telling whether two names are one file.
std::string RealPathOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char *real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string result = real;
    std::free(real);
    return (result == "/" ? "" : result) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

std::optional<std::vector<std::string>> TopicPath(std::string_view entryName) {
    if (entryName.starts_with('/')) entryName.remove_prefix(1);
    std::vector<std::string> steps;
    for (;;) {
        const std::size_t slash = entryName.find('/');
        const std::string_view step = entryName.substr(0, slash);
        if (step.empty() || step == "." || step == "..") return std::nullopt;
        for (const char c : step) {
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        }
        steps.emplace_back(step);
        if (slash == std::string_view::npos) return steps;
        entryName.remove_prefix(slash + 1);
    }
}

std::vector<PlannedFile> PlanTopics(CompiledHelp &help, const EntryReader &read) {
    std::vector<PlannedFile> plan;
    std::uint64_t total = 0;
    std::set<std::string> files, folders;
    for (const CompiledHelpEntry &entry : help.Entries()) {
        if (IsInternalEntry(entry.name)) continue;
        std::optional<std::vector<std::string>> steps = TopicPath(entry.name);
        if (!steps) help.Fail("unsafe entry name '" + ShownName(entry.name) + "'; nothing written");
        help.CheckExtractable(entry);
        total += entry.length;
        if (total > help.Limits().totalBytes)
            help.Fail("its files unpack to more than " + SizeText(help.Limits().totalBytes) +
                      "; nothing written");
        if (!files.insert(Join("", *steps, steps->size())).second)
            help.Fail("damaged compiled help file ('" + ShownName(entry.name) +
                      "' is stored twice); nothing written");
        for (std::size_t i = 1; i < steps->size(); ++i) folders.insert(Join("", *steps, i));
        plan.push_back({std::move(*steps), &entry, {}});
    }
    for (const PlannedFile &item : plan) {
        if (folders.contains(Join("", item.steps, item.steps.size())))
            help.Fail("damaged compiled help file ('" + ShownName(item.entry->name) +
                      "' is both a file and a folder); nothing written");
    }
    // In the order the data lies, so the decompressor never has to go back and start again.
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedFile &a, const PlannedFile &b) {
        return std::pair(a.entry->compressed, a.entry->offset) <
               std::pair(b.entry->compressed, b.entry->offset);
    });
    for (const PlannedFile &item : plan) {
        help.Extract(*item.entry, [&](std::string_view piece) {
            if (read) read(*item.entry, piece);
            return true;
        });
    }
    return plan;
}

void WriteFiles(CompiledHelp &help, const std::string &folder, std::vector<PlannedFile> plan, bool replace,
                const std::vector<std::string> &keep, const std::vector<std::string> &keepReasons) {
    // Every name is checked against what is there before anything is written. The write itself checks
    // again, through descriptors, as the folder may change meanwhile.
    std::vector<std::string> kept;
    std::vector<struct stat> keptFiles;
    for (const std::string &path : keep) {
        kept.push_back(RealPathOf(path));
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) info = {};
        keptFiles.push_back(info);
    }
    for (const PlannedFile &item : plan) {
        const std::string path = Join(folder, item.steps, item.steps.size());
        const std::string real = RealPathOf(path);
        struct stat info {};
        const bool exists = ::lstat(path.c_str(), &info) == 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const bool sameFile = exists && keptFiles[i].st_ino != 0 && info.st_ino == keptFiles[i].st_ino &&
                                  info.st_dev == keptFiles[i].st_dev;
            if (real == kept[i] || sameFile) throw TopicWriteError(path, keepReasons.at(i));
        }
        if (exists) CheckReplaceable(info, path, replace);
        for (std::size_t i = 1; i < item.steps.size(); ++i) {
            const std::string step = Join(folder, item.steps, i);
            if (::lstat(step.c_str(), &info) != 0) break;
            if (S_ISLNK(info.st_mode)) throw TopicWriteError(step, "is a symbolic link; not followed");
            if (!S_ISDIR(info.st_mode)) throw TopicWriteError(step, std::strerror(ENOTDIR));
        }
    }

    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw TopicWriteError(folder, std::strerror(errno));
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) throw TopicWriteError(folder, std::strerror(errno));

    for (const PlannedFile &item : plan) {
        const std::string path = Join(folder, item.steps, item.steps.size());
        const Descriptor parent(OpenFolders(root.Get(), folder, item.steps));
        TopicFile file(parent.Get(), item.steps.back(), path);
        if (item.entry != nullptr) {
            help.Extract(*item.entry, [&](std::string_view chunk) {
                WriteAll(file.Get(), chunk, path);
                return true;
            });
        } else {
            WriteAll(file.Get(), item.bytes, path);
        }
        file.Commit(replace);
    }
}

std::size_t WriteTopics(CompiledHelp &help, const std::string &folder, bool replace,
                        const std::vector<std::string> &keep, const std::vector<std::string> &keepReasons) {
    std::vector<PlannedFile> plan = PlanTopics(help);
    const std::size_t count = plan.size();
    WriteFiles(help, folder, std::move(plan), replace, keep, keepReasons);
    return count;
}

}  // namespace quorvel::chm
