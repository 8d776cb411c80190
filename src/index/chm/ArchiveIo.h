// The I/O layer libmspack reads a compiled help file through: the archive comes from a descriptor or
// from memory, an entry goes to a ChunkConsumer, and every allocation the library makes is counted
// against a budget, so a hostile directory cannot take more memory than that.
#pragma once

#include <mspack.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "index/source/IndexSource.h"

namespace quorvel::chm {

class ArchiveIo {
public:
    // Reads the open descriptor fd (not taken over) of size bytes.
    ArchiveIo(int fd, std::uint64_t size, std::size_t memoryBudget);
    // Reads bytes, which must outlive this.
    ArchiveIo(std::string_view bytes, std::size_t memoryBudget);
    ArchiveIo(const ArchiveIo &) = delete;
    ArchiveIo &operator=(const ArchiveIo &) = delete;

    mspack_system *System() { return &system_; }

    // Makes this the owner of the system's calls on this thread while it lives. libmspack copies the
    // system into its decompressor's state, so the owner cannot be found from the struct it hands back.
    class Use {
    public:
        explicit Use(ArchiveIo &io);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        ArchiveIo *previous_;
    };
    static ArchiveIo &Current();
    // The names to hand libmspack: it opens the archive and the output only through these.
    const char *ArchiveName() const { return kArchive; }
    const char *OutputName() const { return kOutput; }

    // Where the next entry goes, and how many bytes it may have before writing fails.
    void SetOutput(const ChunkConsumer *consume, std::uint64_t limit);
    bool OutputOverLimit() const { return overLimit_; }
    // A failure of the consumer, held while libmspack unwinds, which cannot pass exceptions.
    std::exception_ptr TakeOutputError();

    // Why the last read of the archive failed, when the system said so (0 for a short file).
    int ReadErrno() const { return readErrno_; }
    bool OverMemoryBudget() const { return overBudget_; }

    // Reads up to size bytes at offset; returns the count, or -1 with ReadErrno() set.
    std::int64_t ReadAt(void *buffer, std::size_t size, std::uint64_t offset);
    std::uint64_t Size() const { return size_; }

    int Write(const char *bytes, std::size_t size);
    void *Allocate(std::size_t size);
    void Release(void *block);

private:
    // Arrays, so that every translation unit sees one address: libmspack hands back the pointer.
    static constexpr char kArchive[] = "archive";
    static constexpr char kOutput[] = "output";

    void Install();

    mspack_system system_{};
    int fd_ = -1;
    std::string_view bytes_;
    std::uint64_t size_ = 0;
    int readErrno_ = 0;
    // Microsoft's compiler writes two different GUIDs into the header; Free Pascal's chmcmd writes the
    // first one twice. The help viewer accepts both, libmspack only the first, so reads are shown the
    // second GUID where the file repeats the first.
    bool repairSecondGuid_ = false;

    std::size_t memoryBudget_;
    std::size_t memoryUsed_ = 0;
    bool overBudget_ = false;

    const ChunkConsumer *consume_ = nullptr;
    std::uint64_t limit_ = 0;
    std::uint64_t written_ = 0;
    bool stopped_ = false;
    bool overLimit_ = false;
    std::exception_ptr outputError_;
};

}  // namespace quorvel::chm
