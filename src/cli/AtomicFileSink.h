// Writing a file so that it is replaced only once the new content is complete: the bytes go to a
// temporary file in the same folder, which is then renamed over the target. A failure leaves the old
// file (or no file) exactly as it was.
#pragma once

#include <stdexcept>
#include <string>

#include "Convert.h"

namespace quorvel::cli {

class OutputError : public std::runtime_error {
public:
    OutputError(const std::string &path, const std::string &reason) : std::runtime_error(path + ": " + reason) {}
};

class AtomicFileSink final : public ByteSink {
public:
    explicit AtomicFileSink(std::string path);
    ~AtomicFileSink() override;  // removes the temporary file unless Commit() succeeded
    AtomicFileSink(const AtomicFileSink &) = delete;
    AtomicFileSink &operator=(const AtomicFileSink &) = delete;

    void Write(std::string_view bytes) override;
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;

    std::string path_;    // as the user gave it, for messages
    std::string target_;  // the file really replaced: a symbolic link is followed to it
    std::string temp_;
    int fd_ = -1;
};

}  // namespace quorvel::cli
