// Opening and reading index files as raw bytes. Only regular files are read, so a FIFO, device or
// socket named by mistake fails at once instead of blocking or never ending.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// An index file could not be opened or read. what() is "PATH: reason".
class IndexReadError : public std::runtime_error {
public:
    IndexReadError(std::string path, std::string reason);

    const std::string &path() const { return path_; }
    const std::string &reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Returns false to stop reading early (the data has ended).
using ChunkConsumer = std::function<bool(std::string_view)>;

// Reads the regular file at path in pieces of a fixed size and hands each to consume.
// Throws IndexReadError; the file is closed in every case.
void ReadIndexFileChunks(const std::string &path, const ChunkConsumer &consume);

// Reads an already open descriptor (standard input, say) to its end. name is used in errors.
void ReadDescriptorChunks(int fd, const std::string &name, const ChunkConsumer &consume);

// The whole file as bytes.
std::string ReadIndexFile(const std::string &path);

}  // namespace quorvel
