// Where an index's bytes come from: a file, bytes in memory, a stream such as standard input, or (in
// chm/) a compiled help file. A conversion may read its index more than once (to resolve cross-
// references, to recover from markup left open), so every source hands its bytes over from the start
// each time it is read. Only regular files are opened as files, so a FIFO, device or socket named by
// mistake fails at once instead of blocking or never ending; a pipe the shell hands down by name
// (`<(command)`) is read as a stream, like standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// An index could not be opened or read. what() is "PATH: reason".
class IndexReadError : public std::runtime_error {
public:
    IndexReadError(std::string path, std::string reason);

    const std::string &path() const { return path_; }
    const std::string &reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Returns false to stop reading early (the index has ended for the reader).
using ChunkConsumer = std::function<bool(std::string_view)>;

class IndexSource {
public:
    virtual ~IndexSource() = default;
    // Hands the bytes to consume in pieces, from the start, until they end or consume returns false.
    // Throws IndexReadError.
    virtual void Read(const ChunkConsumer &consume) const = 0;
    // The same, for a reader that will not read the source again: a stream need not keep the bytes.
    virtual void ReadFinal(const ChunkConsumer &consume) const { Read(consume); }
};

// Pieces from a function, which hands them over from the start each time it is called.
class FunctionSource final : public IndexSource {
public:
    explicit FunctionSource(std::function<void(const ChunkConsumer &)> read) : read_(std::move(read)) {}
    void Read(const ChunkConsumer &consume) const override { read_(consume); }

private:
    std::function<void(const ChunkConsumer &)> read_;
};

// Bytes held by the caller, who keeps them alive.
class BytesSource final : public IndexSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    void Read(const ChunkConsumer &consume) const override { consume(bytes_); }

private:
    std::string_view bytes_;
};

// Another source, with each piece also shown to tap on its way through.
class TappedSource final : public IndexSource {
public:
    TappedSource(const IndexSource &source, std::function<void(std::string_view)> tap)
        : source_(source), tap_(std::move(tap)) {}
    void Read(const ChunkConsumer &consume) const override { source_.Read(Tapped(consume)); }
    void ReadFinal(const ChunkConsumer &consume) const override { source_.ReadFinal(Tapped(consume)); }

private:
    ChunkConsumer Tapped(const ChunkConsumer &consume) const {
        return [this, &consume](std::string_view chunk) {
            tap_(chunk);
            return consume(chunk);
        };
    }

    const IndexSource &source_;
    std::function<void(std::string_view)> tap_;
};

// A regular file, opened once and read from its start each time.
class FileSource final : public IndexSource {
public:
    // Throws IndexReadError naming path.
    explicit FileSource(std::string path);
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    void Read(const ChunkConsumer &consume) const override;

private:
    std::string path_;
    int fd_ = -1;
};

// A stream that can be read only once, such as standard input or a pipe. What Read hands over is kept in
// an unnamed scratch file, so that reading again costs disk, not memory, however much arrives; what
// ReadFinal hands over is not kept, so a reader that reads once costs neither.
class StreamSource final : public IndexSource {
public:
    // name is used in errors.
    StreamSource(std::istream &in, std::string name);
    // Reads the pipe open as fd, which the source closes.
    StreamSource(int fd, std::string name);
    ~StreamSource() override;
    StreamSource(const StreamSource &) = delete;
    StreamSource &operator=(const StreamSource &) = delete;

    void Read(const ChunkConsumer &consume) const override { ReadKeeping(consume, true); }
    // Throws std::logic_error when called again.
    void ReadFinal(const ChunkConsumer &consume) const override { ReadKeeping(consume, false); }

private:
    void ReadKeeping(const ChunkConsumer &consume, bool keep) const;
    // Reads more of the stream into buffer; 0 once it has ended.
    std::size_t ReadMore(char *buffer, std::size_t size) const;
    void Keep(std::string_view chunk) const;

    std::istream *in_ = nullptr;
    int fd_ = -1;  // when not reading in_
    std::string name_;
    mutable int scratch_ = -1;        // opened when something is first kept
    mutable std::uint64_t kept_ = 0;  // reading only ever adds to what is kept
    mutable bool ended_ = false;
    mutable bool readFinal_ = false;  // the stream has gone on past what is kept
};

// The pipe path names when it is an anonymous one handed down by the shell (/dev/fd/N, as
// `<(command)` gives), open for reading; else -1. A FIFO that has a name in a folder is no such pipe:
// it is refused like anything else that is not a regular file.
int OpenInheritedPipe(const std::string &path);

// Reads the descriptor from its start, in pieces, until it ends or consume returns false. name is used
// in errors.
void ReadDescriptorChunks(int fd, const std::string &name, const ChunkConsumer &consume);

// The whole file as bytes.
std::string ReadIndexFile(const std::string &path);

}  // namespace quorvel
