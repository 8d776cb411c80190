#include "index/chm/TopicFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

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

// Creates the file anew: O_EXCL with O_NOFOLLOW never writes through a link or into an existing file.
int CreateFile(int parent, const std::string &name, const std::string &path, bool replace) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST) {
        struct stat info {};
        if (!replace) throw TopicWriteError(path, "File exists (--force replaces it)");
        if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            throw TopicWriteError(path, std::strerror(errno));
        if (!S_ISREG(info.st_mode))
            throw TopicWriteError(path, "exists and is not a regular file; not replaced");
        if (::unlinkat(parent, name.c_str(), 0) != 0) throw TopicWriteError(path, std::strerror(errno));
        fd = ::openat(parent, name.c_str(), kFlags, 0666);
    }
    if (fd < 0) throw TopicWriteError(path, OpenErrorText(parent, name, errno));
    return fd;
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

std::size_t WriteTopics(CompiledHelp &help, const std::string &folder, bool replace) {
    struct Planned {
        const CompiledHelpEntry *entry;
        std::vector<std::string> steps;
    };
    std::vector<Planned> plan;
    std::uint64_t total = 0;
    for (const CompiledHelpEntry &entry : help.Entries()) {
        if (IsInternalEntry(entry.name)) continue;
        std::optional<std::vector<std::string>> steps = TopicPath(entry.name);
        if (!steps) help.Fail("unsafe entry name '" + ShownName(entry.name) + "'; nothing written");
        help.CheckExtractable(entry);
        total += entry.length;
        if (total > help.Limits().totalBytes)
            help.Fail("its files unpack to more than " + SizeText(help.Limits().totalBytes) +
                      "; nothing written");
        plan.push_back({&entry, std::move(*steps)});
    }
    // In the order the data lies, so the decompressor never has to go back and start again.
    std::stable_sort(plan.begin(), plan.end(), [](const Planned &a, const Planned &b) {
        return std::pair(a.entry->compressed, a.entry->offset) <
               std::pair(b.entry->compressed, b.entry->offset);
    });

    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        throw TopicWriteError(folder, std::strerror(errno));
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) throw TopicWriteError(folder, std::strerror(errno));

    for (const Planned &item : plan) {
        const std::string path = Join(folder, item.steps, item.steps.size());
        const Descriptor parent(OpenFolders(root.Get(), folder, item.steps));
        const Descriptor file(CreateFile(parent.Get(), item.steps.back(), path, replace));
        try {
            help.Extract(*item.entry, [&](std::string_view chunk) {
                WriteAll(file.Get(), chunk, path);
                return true;
            });
        } catch (...) {
            ::unlinkat(parent.Get(), item.steps.back().c_str(), 0);  // no half-written topic is left
            throw;
        }
    }
    return plan.size();
}

}  // namespace quorvel::chm
