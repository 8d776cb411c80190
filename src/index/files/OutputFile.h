// Replacing an output file safely. The path is looked up by the kernel, as a shell's `>` would look it
// up, so its rules for symbolic links (fs.protected_symlinks and the like) apply; all later steps work
// from the folder it led to, never from the path again. Only a regular file is replaced: a device, FIFO,
// socket or folder is refused. New content goes to an unnamed file (O_TMPFILE) in the target's folder,
// which is named and renamed over the target, with signals held, only once it is complete: no failure
// or signal leaves a temporary file or a damaged target behind. Only SIGKILL (or a crash) in the instant
// between naming the complete file and renaming it over an existing target can leave it, complete, under
// its hidden name. Where the file system has no unnamed files, a hidden named one is used, removed on
// failure and on signals from outside (see below), but left by SIGKILL or a crash.
#pragma once

#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "index/files/ByteSink.h"

namespace quorvel {

// what() is "PATH: reason", with PATH as the user gave it.
class OutputFileError : public std::runtime_error {
public:
    OutputFileError(const std::string &path, const std::string &reason)
        : std::runtime_error(path + ": " + reason) {}
};

// The regular file an output path leads to, or the name a new one will take.
class OutputTarget {
public:
    // Throws OutputFileError when the path cannot be written as a regular file. A dangling symbolic
    // link leads to the file it names, which is made only when the content is put in place.
    explicit OutputTarget(std::string path);
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    const std::string &Path() const { return path_; }
    // The target's own path, with no symbolic link in it.
    std::string RealPath() const { return folderPath_ + (folderPath_ == "/" ? "" : "/") + name_; }
    const std::string &FolderPath() const { return folderPath_; }
    int Folder() const { return folder_; }  // an O_PATH descriptor of the target's folder
    const std::string &Name() const { return name_; }

    // Whether a regular file was there before; Status() describes it then.
    bool Exists() const { return exists_; }
    const struct stat &Status() const { return status_; }
    // Whether the file otherPath leads to (links followed), or the file open as fd, is the target.
    bool IsSameFileAs(const std::string &otherPath) const;
    bool IsSameFileAs(int fd) const;

    // Gives a replacement the existing file's owner and group where this process may set them, and its
    // permission bits without set-user-ID and set-group-ID. A new file keeps the mode it was made with.
    void ApplyOwnerAndMode(int fd) const;

private:
    void Resolve();
    void ResolveNew();
    void ResolveOpen(int fd);

    std::string path_;
    std::string folderPath_;
    std::string name_;
    int folder_ = -1;
    bool exists_ = false;
    struct stat status_ {};
};

// Writes the file that target leads to: nothing changes until Commit() puts the whole content in place.
class OutputFile final : public ByteSink {
public:
    explicit OutputFile(std::string path);
    ~OutputFile() override;  // without Commit(), leaves everything as it was
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    const OutputTarget &Target() const { return target_; }

    void Write(std::string_view bytes) override;
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;
    void OpenNamedTemporary();
    void CommitUnnamed();
    void CommitNamed();
    void Close();
    void Discard();

    OutputTarget target_;
    int fd_ = -1;
    std::string temp_;   // empty while the content is in an unnamed file
    int leftover_ = -1;  // the named file's slot for removal on a fatal signal
};

// Until the process ends, a signal from outside whose default ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, the real-time ones and the like) first
// removes the named temporary files of unfinished OutputFiles, then ends the process as the signal
// would have. Signals the process ignores or handles stay as they are. For programs that
// own their signals; the unnamed file needs none of this.
void RemoveOutputLeftoversOnFatalSignals();

}  // namespace quorvel
