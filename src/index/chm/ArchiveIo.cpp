/*
 * Supplies the callbacks through which libmspack reads an archive, writes an entry and allocates
 * memory, each of them a thin step into an ArchiveIo. Opening and allocating find that object
 * through a per-thread pointer, so a Use must be alive around them. From then on each handle and
 * each block carries its own owner pointer. SetOutput must name a consumer before an entry is
 * extracted. Failures go back to the library as -1 or null, while flags kept in ArchiveIo tell the
 * caller the reason.
 */
#include "index/chm/ArchiveIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "index/files/WriteAll.h"

namespace quorvel::chm {

namespace {

// The first GUID fills 0x18 to 0x27, so the second follows at once and a single 32-byte read
// covers both.
constexpr std::uint64_t kGuidAt = 0x18;
constexpr std::uint64_t kSecondGuidAt = 0x28;
constexpr std::size_t kGuidSize = 16;
// {7C01FD10-7BAA-11D0-9E0C-00A0C922E6EC} and {7C01FD11-...}, as they lie in the file.
constexpr unsigned char kFirstGuid[kGuidSize] = {0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                                 0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr unsigned char kSecondGuid[kGuidSize] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                                  0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

// What libmspack holds as an mspack_file: one open view of the archive, or the output.
struct Handle {
    // Fixed when the handle is opened, so later calls on it do not consult Current().
    ArchiveIo *io;
    bool output;
    std::uint64_t position = 0;
};

// Each block libmspack allocates starts with this, so free(), which gets no context, finds its owner.
union BlockHeader {
    struct {
        ArchiveIo *owner;
        std::size_t size;
    } block;
    // Pads the header to the strictest alignment, so the memory just after it is aligned as well
    // as malloc's own result.
    std::max_align_t align;
};

Handle *AsHandle(mspack_file *file) {
    return reinterpret_cast<Handle *>(file);
}

mspack_file *SysOpen(mspack_system *, const char *name, int mode) {
    ArchiveIo *io = &ArchiveIo::Current();
    bool output = false;
    // Compares addresses, not text: another string spelling the same name is refused, as is the
    // right name with the wrong mode.
    if (name == io->ArchiveName() && mode == MSPACK_SYS_OPEN_READ) {
        output = false;
    } else if (name == io->OutputName() && mode == MSPACK_SYS_OPEN_WRITE) {
        output = true;
    } else {
        return nullptr;
    }
    return reinterpret_cast<mspack_file *>(new (std::nothrow) Handle{io, output});
}

void SysClose(mspack_file *file) {
    delete AsHandle(file);
}

int SysRead(mspack_file *file, void *buffer, int bytes) {
    Handle *handle = AsHandle(file);
    if (handle->output || bytes < 0) return -1;
    const std::int64_t got = handle->io->ReadAt(buffer, static_cast<std::size_t>(bytes), handle->position);
    if (got < 0) return -1;
    // A short read advances only by what arrived, and 0 at the end of the archive leaves the
    // position alone.
    handle->position += static_cast<std::uint64_t>(got);
    return static_cast<int>(got);
}

int SysWrite(mspack_file *file, void *buffer, int bytes) {
    Handle *handle = AsHandle(file);
    if (!handle->output || bytes < 0) return -1;
    return handle->io->Write(static_cast<const char *>(buffer), static_cast<std::size_t>(bytes));
}

int SysSeek(mspack_file *file, off_t offset, int mode) {
    Handle *handle = AsHandle(file);
    std::int64_t base = 0;
    switch (mode) {
        case MSPACK_SYS_SEEK_START:
            base = 0;
            break;
        case MSPACK_SYS_SEEK_CUR:
            base = static_cast<std::int64_t>(handle->position);
            break;
        case MSPACK_SYS_SEEK_END:
            base = static_cast<std::int64_t>(handle->io->Size());
            break;
        default:
            return -1;
    }
    // Offsets come from the file: keep the sum from overflowing before judging it.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    // A position past the end is accepted; ReadAt then returns 0 there.
    handle->position = static_cast<std::uint64_t>(base + offset);
    return 0;
}

off_t SysTell(mspack_file *file) {
    return static_cast<off_t>(AsHandle(file)->position);
}

// libmspack's warnings name oddities it reads past; the errors that matter come back as codes.
void SysMessage(mspack_file *, const char *, ...) {}

void *SysAlloc(mspack_system *, std::size_t bytes) {
    return ArchiveIo::Current().Allocate(bytes);
}

void SysFree(void *block) {
    if (block == nullptr) return;
    // The library holds the address just after the header, so one step back reaches it. The owner
    // must outlive its blocks.
    auto *header = static_cast<BlockHeader *>(block) - 1;
    header->block.owner->Release(block);
}

void SysCopy(void *from, void *to, std::size_t bytes) {
    // The source comes first here, the reverse of memmove, which also allows the two ranges to
    // overlap.
    std::memmove(to, from, bytes);
}

}  // namespace

namespace {
thread_local ArchiveIo *tCurrent = nullptr;
}

// Keeping the previous owner lets Uses nest, provided they end in reverse order on the same
// thread.
ArchiveIo::Use::Use(ArchiveIo &io) : previous_(std::exchange(tCurrent, &io)) {}
ArchiveIo::Use::~Use() {
    tCurrent = previous_;
}
ArchiveIo &ArchiveIo::Current() {
    // Requires a live Use on this thread, since the pointer is null without one.
    return *tCurrent;
}

ArchiveIo::ArchiveIo(int fd, std::uint64_t size, std::size_t memoryBudget)
    : fd_(fd), size_(size), memoryBudget_(memoryBudget) {
    Install();
}

ArchiveIo::ArchiveIo(std::string_view bytes, std::size_t memoryBudget)
    : bytes_(bytes), size_(bytes.size()), memoryBudget_(memoryBudget) {
    Install();
}

void ArchiveIo::Install() {
    system_.open = &SysOpen;
    system_.close = &SysClose;
    system_.read = &SysRead;
    system_.write = &SysWrite;
    system_.seek = &SysSeek;
    system_.tell = &SysTell;
    system_.message = &SysMessage;
    system_.alloc = &SysAlloc;
    system_.free = &SysFree;
    system_.copy = &SysCopy;
    system_.null_ptr = nullptr;

    unsigned char guids[2 * kGuidSize];
    // Runs while repairSecondGuid_ is still false, so it sees the bytes as stored. An archive
    // shorter than 0x38 bytes gives a short count and leaves the repair off.
    if (ReadAt(guids, sizeof guids, kGuidAt) == static_cast<std::int64_t>(sizeof guids)) {
        repairSecondGuid_ = std::memcmp(guids, kFirstGuid, kGuidSize) == 0 &&
                            std::memcmp(guids + kGuidSize, kFirstGuid, kGuidSize) == 0;
    }
}

std::int64_t ArchiveIo::ReadAt(void *buffer, std::size_t size, std::uint64_t offset) {
    if (offset >= size_) return 0;
    // The check above keeps the subtraction from wrapping: with 100 bytes in all, asking for 32 at
    // offset 90 gives 10.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    auto *out = static_cast<unsigned char *>(buffer);
    std::size_t got = 0;
    if (fd_ < 0) {
        std::memcpy(out, bytes_.data() + offset, size);
        got = size;
    } else {
        // pread may return less than asked, so it is repeated until the range is filled. It leaves
        // the descriptor's own offset alone, so handles at different positions do not disturb each
        // other.
        while (got < size) {
            const ssize_t n = RetryOnInterrupt(
                [&] { return ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got)); });
            if (n == 0) break;  // the file shrank while we read it
            if (n < 0) {
                readErrno_ = errno;
                return -1;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    // Patches only the part of the read that overlaps the second GUID. For 16 bytes read at 0x30,
    // at runs from 0x30 to 0x37 and out[0] to out[7] receive kSecondGuid[8] to [15].
    if (repairSecondGuid_ && offset < kSecondGuidAt + kGuidSize && offset + got > kSecondGuidAt) {
        for (std::uint64_t at = std::max(offset, kSecondGuidAt);
             at < std::min(offset + got, kSecondGuidAt + kGuidSize); ++at)
            out[at - offset] = kSecondGuid[at - kSecondGuidAt];
    }
    return static_cast<std::int64_t>(got);
}

void ArchiveIo::SetOutput(const ChunkConsumer *consume, std::uint64_t limit) {
    // Only the pointer is kept, so the consumer must live as long as writing goes on. The flags
    // below describe one entry and must be read before the next call clears them.
    consume_ = consume;
    limit_ = limit;
    written_ = 0;
    stopped_ = false;
    overLimit_ = false;
    outputError_ = nullptr;
}

std::exception_ptr ArchiveIo::TakeOutputError() {
    return std::exchange(outputError_, nullptr);
}

int ArchiveIo::Write(const char *bytes, std::size_t size) {
    if (consume_ == nullptr || outputError_) return -1;
    // written_ stays at or below limit_, so this cannot wrap. With a limit of 100 and 90 written,
    // a piece of 11 is refused whole.
    if (size > limit_ - written_) {
        overLimit_ = true;
        return -1;
    }
    written_ += size;
    // Once the consumer returns false, later pieces are still counted and reported as written but
    // no longer delivered, so stopping early does not look like a write error to the library.
    if (!stopped_) {
        try {
            stopped_ = !(*consume_)(std::string_view(bytes, size));
        } catch (...) {
            outputError_ = std::current_exception();
            return -1;
        }
    }
    return static_cast<int>(size);
}

void *ArchiveIo::Allocate(std::size_t size) {
    // Subtracting avoids the overflow that adding size to memoryUsed_ could cause. The flag
    // separates a spent budget from a failed malloc, which also returns null.
    if (size > memoryBudget_ - memoryUsed_) {
        overBudget_ = true;
        return nullptr;
    }
    void *raw = std::malloc(sizeof(BlockHeader) + size);
    if (raw == nullptr) return nullptr;
    auto *header = static_cast<BlockHeader *>(raw);
    header->block.owner = this;
    header->block.size = size;
    memoryUsed_ += size;
    return header + 1;
}

void ArchiveIo::Release(void *block) {
    auto *header = static_cast<BlockHeader *>(block) - 1;
    // The size must be read before the block is freed; giving it back lets the budget limit what
    // is held at one time, not the total ever allocated.
    memoryUsed_ -= header->block.size;
    std::free(header);
}

}  // namespace quorvel::chm
