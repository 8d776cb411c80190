/*
 * Opens a help file through libmspack, lists its entries and unpacks them on demand. Both
 * constructors end in Open, which copies libmspack's file list into entries_ and then lets
 * AddUnchainedEntries scan the directory itself for names that list lacks. An entry's id is its
 * index in Library::files, which ties the public entry to the record libmspack needs, so the two
 * vectors must grow together. Extract checks the limits, lends the consumer to ArchiveIo for one
 * call and turns libmspack's error codes into IndexReadError through FailWith.
 */
#include "index/chm/CompiledHelp.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <optional>
#include <unordered_set>

#include "index/chm/ArchiveIo.h"
#include "index/page/Warnings.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

// Reads four bytes, lowest first. The caller must make sure that at + 4 lies within bytes.
std::uint64_t LittleDword(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The directory's variable-length numbers: seven bits a byte, most significant first; read off bytes.
std::optional<std::uint64_t> EncInt(std::string_view &bytes) {
    std::uint64_t value = 0;
    // Nine bytes of seven bits make 63, so the value cannot overflow and fits a signed 64-bit
    // number. 81 00 reads as 1 << 7 | 0 = 128. When no byte without the high bit turns up in time,
    // nothing is returned and bytes is left as it was.
    for (std::size_t i = 0; i < bytes.size() && i < 9; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            bytes.remove_prefix(i + 1);
            return value;
        }
    }
    return std::nullopt;
}

std::string_view WithoutSlash(std::string_view name) {
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return name;
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// What belongs to libmspack, kept out of the header so that users of CompiledHelp need not include
// mspack.h. io is declared first and so destroyed last, after the destructor body has made its
// final calls through it.
struct CompiledHelp::Library {
    Library(int fd, std::uint64_t size, std::size_t budget) : io(fd, size, budget) {}
    Library(std::string_view bytes, std::size_t budget) : io(bytes, budget) {}
    ~Library() {
        const ArchiveIo::Use use(io);
        // The header is closed through the decompressor, so it has to go first. Either may still
        // be null when Open failed part of the way.
        if (header != nullptr) decompressor->close(decompressor, header);
        if (decompressor != nullptr) mspack_destroy_chm_decompressor(decompressor);
    }

    ArchiveIo io;
    mschm_decompressor *decompressor = nullptr;
    mschmd_header *header = nullptr;
    // Indexed by CompiledHelpEntry::id. The pointers lead into libmspack's own list, which lives
    // until header is closed, or into unchainedFiles.
    std::vector<mschmd_file *> files;
    std::deque<mschmd_file> unchainedFiles;  // entries left out of the chain; never moved once made
};

bool HasCompiledHelpSignature(std::string_view firstBytes) {
    return firstBytes.starts_with(kCompiledHelpSignature);
}

bool IsCompiledHelpFile(const std::string &path) {
    std::string first;
    FileSource(path).Read([&first](std::string_view chunk) {
        // Takes no more than the bytes still lacking, so first stops at the signature's length
        // even when a chunk is larger. A shorter file just fails the comparison.
        first.append(chunk.substr(0, kCompiledHelpSignature.size() - first.size()));
        return first.size() < kCompiledHelpSignature.size();
    });
    return HasCompiledHelpSignature(first);
}

bool IsInternalEntry(std::string_view name) {
    if (name.starts_with("::")) return true;
    name = WithoutSlash(name);
    return name.starts_with('#') || name.starts_with('$');
}

std::string ShownName(std::string_view name) {
    return Printable(WithoutSlash(name), kShownValueBytes);
}

CompiledHelp::CompiledHelp(const std::string &path, const CompiledHelpLimits &limits)
    : path_(path), limits_(limits) {
    // As the index readers open a file: never wait on a FIFO, read only a regular file.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) throw IndexReadError(path_, std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // Saved first, as close may change errno.
        const int error = errno;
        ::close(fd_);
        throw IndexReadError(path_, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        throw IndexReadError(path_, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    }
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here. The library goes first because it still reads through that descriptor.
    try {
        library_ =
            std::make_unique<Library>(fd_, static_cast<std::uint64_t>(info.st_size), limits_.memoryBytes);
        Open();
    } catch (...) {
        library_.reset();
        ::close(fd_);
        throw;
    }
}

// fd_ stays -1 here, so the destructor has no descriptor to close.
CompiledHelp::CompiledHelp(std::string_view bytes, std::string name, const CompiledHelpLimits &limits)
    : path_(std::move(name)),
      limits_(limits),
      library_(std::make_unique<Library>(bytes, limits.memoryBytes)) {
    Open();
}

CompiledHelp::~CompiledHelp() {
    library_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void CompiledHelp::Open() {
    Library &library = *library_;
    const ArchiveIo::Use use(library.io);
    library.decompressor = mspack_create_chm_decompressor(library.io.System());
    if (library.decompressor == nullptr) FailWith(MSPACK_ERR_NOMEMORY, {});
    library.header = library.decompressor->open(library.decompressor, library.io.ArchiveName());
    if (library.header == nullptr) FailWith(library.decompressor->last_error(library.decompressor), {});

    // Each record and its entry are appended in the same turn, with the id taken before the push,
    // so that files.at(entry.id) finds the record again.
    for (mschmd_file *file = library.header->files; file != nullptr; file = file->next) {
        CompiledHelpEntry entry;
        entry.name = file->filename;
        entry.length = static_cast<std::uint64_t>(file->length);
        entry.offset = static_cast<std::uint64_t>(file->offset);
        entry.compressed = file->section->id != 0;
        entry.id = library.files.size();
        library.files.push_back(file);
        entries_.push_back(std::move(entry));
    }
    AddUnchainedEntries();
}

// Reads the directory's chunks by position instead of by their links and adds the names not yet
// listed. Damage ends the work on a chunk, or the whole scan when a read falls short, but raises
// no error: the entries found so far stay.
void CompiledHelp::AddUnchainedEntries() {
    Library &library = *library_;
    const mschmd_header &header = *library.header;
    const std::uint64_t chunkSize = header.chunk_size, chunks = header.num_chunks;
    // A listing chunk starts with its tag at 0 and the count of unused bytes at 4; its entries
    // begin at byte 20.
    constexpr std::uint64_t kListingHeader = 20;
    // The chunk count comes from the file, so it is held to what fits after dir_offset: with 10000
    // bytes, an offset of 200 and chunks of 4096, 9800 / 4096 allows two. The inner min keeps the
    // subtraction from wrapping when the offset lies past the end.
    if (chunkSize <= kListingHeader || chunkSize > kMiB || header.dir_offset < 0 ||
        chunks > (library.io.Size() -
                  std::min<std::uint64_t>(library.io.Size(), static_cast<std::uint64_t>(header.dir_offset))) /
                     chunkSize)
        return;  // libmspack has read the directory already; one that does not fit is left as it read it
    // Starts with the names libmspack listed, so its record wins over a second one found here.
    // Names are compared exactly, case included.
    std::unordered_set<std::string> known;
    for (const CompiledHelpEntry &entry : entries_) known.insert(entry.name);
    std::string chunk(chunkSize, '\0');
    for (std::uint64_t number = 0; number < chunks; ++number) {
        const std::uint64_t at = static_cast<std::uint64_t>(header.dir_offset) + number * chunkSize;
        if (library.io.ReadAt(chunk.data(), chunk.size(), at) != static_cast<std::int64_t>(chunk.size()))
            return;
        if (!chunk.starts_with("PMGL")) continue;
        const std::uint64_t free = LittleDword(chunk, 4);
        // The unused bytes lie at the chunk's end: 4096 with 76 unused leaves 4096 - 20 - 76 =
        // 4000 bytes of entries. A larger count than the chunk can hold would make that
        // subtraction wrap.
        if (free > chunkSize - kListingHeader) continue;
        std::string_view rest =
            std::string_view(chunk).substr(kListingHeader, chunkSize - kListingHeader - free);
        while (!rest.empty()) {
            const std::optional<std::uint64_t> nameLength = EncInt(rest);
            // Entries have no marker between them, so after one bad length the start of the next
            // is unknown and the rest of the chunk is given up.
            if (!nameLength || *nameLength > rest.size()) break;
            std::string name(rest.substr(0, *nameLength));
            rest.remove_prefix(*nameLength);
            // The three numbers stand in this order in the entry, and each call takes its own
            // bytes off rest, so the declarations must not be reordered.
            const std::optional<std::uint64_t> section = EncInt(rest), offset = EncInt(rest),
                                               length = EncInt(rest);
            if (!section || !offset || !length) break;
            // The entry has been read off in full by now, so skipping it keeps rest in step. Left
            // out are the library's own names, directories, sections other than 0 and 1, and names
            // already known. The insert stands last so that a name is recorded just when its entry
            // is kept.
            if (name.empty() || name.starts_with("::") || name.ends_with('/') || *section > 1 ||
                !known.insert(name).second)
                continue;
            // A deque keeps its elements in place as it grows, so the pointer stored in files
            // stays good. Fields not set below are zero.
            mschmd_file &file = library.unchainedFiles.emplace_back();
            file.section = *section == 0 ? &library.header->sec0.base : &library.header->sec1.base;
            file.offset = static_cast<off_t>(std::min<std::uint64_t>(*offset, INT64_MAX));
            file.length = static_cast<off_t>(std::min<std::uint64_t>(*length, INT64_MAX));
            CompiledHelpEntry entry;
            entry.name = std::move(name);
            entry.length = static_cast<std::uint64_t>(file.length);
            entry.offset = static_cast<std::uint64_t>(file.offset);
            entry.compressed = *section != 0;
            entry.id = library.files.size();
            library.files.push_back(&file);
            entries_.push_back(std::move(entry));
        }
    }
}

// The first call builds the map, so this const method changes the object, and first calls from
// several threads need a lock. emplace keeps the earlier entry when two names differ only in case.
// The pointer returned leads into entries_, which does not change after construction.
const CompiledHelpEntry *CompiledHelp::Find(std::string_view name) const {
    // A large help is looked up once for every link of its index and contents.
    if (byName_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            byName_.emplace(AsciiLowered(WithoutSlash(entries_[i].name)), i);
    }
    const auto found = byName_.find(AsciiLowered(WithoutSlash(name)));
    return found == byName_.end() ? nullptr : &entries_[found->second];
}

void CompiledHelp::CheckExtractable(const CompiledHelpEntry &entry) const {
    const std::string name = ShownName(entry.name);
    if (entry.length > limits_.entryBytes)
        Fail("'" + name + "' unpacks to more than " + SizeText(limits_.entryBytes));
    if (entry.compressed) {
        // With all four tables found in the directory, libmspack never walks the directory's chunk
        // chain to look for them, a walk that a chain looping back on itself would never end.
        const mschmd_sec_mscompressed &section = library_->header->sec1;
        if (!section.content || !section.control || !section.rtable || !section.spaninfo)
            Fail("damaged compiled help file (its compression tables are missing)");
        // The offset is tested first so that the subtraction cannot wrap. With a limit of 1024
        // MiB, an entry of 30 MiB at offset 1000 MiB fails, as 30 is more than 24. Compressed
        // entries share one stream, and reaching a late one can mean unpacking much of what
        // precedes it.
        if (entry.offset > limits_.totalBytes || entry.length > limits_.totalBytes - entry.offset)
            Fail("'" + name + "' lies past the first " + SizeText(limits_.totalBytes) +
                 " of compressed data");
    }
}

// entry must come from this object's Entries(): its id picks the record to unpack, and an id from
// another help file would pick a different one.
void CompiledHelp::Extract(const CompiledHelpEntry &entry, const ChunkConsumer &consume) {
    CheckExtractable(entry);
    Library &library = *library_;
    const ArchiveIo::Use use(library.io);
    library.io.SetOutput(&consume, entry.length);
    const int code = library.decompressor->extract(library.decompressor, library.files.at(entry.id),
                                                   library.io.OutputName());
    // An exception must not pass through libmspack's C code, so one thrown by the consumer is held
    // in io until extract has returned. It is rethrown ahead of the code check, or it would be
    // reported as a damaged file.
    const std::exception_ptr consumerError = library.io.TakeOutputError();
    // Cleared before anything below can throw, as io would otherwise keep a pointer to a consumer
    // that is gone.
    library.io.SetOutput(nullptr, 0);
    if (consumerError) std::rethrow_exception(consumerError);
    if (code != MSPACK_ERR_OK) FailWith(code, ShownName(entry.name));
}

// Gathers the whole entry in memory, so a caller that expects a small one should look at its
// length first.
std::string CompiledHelp::ExtractBytes(const CompiledHelpEntry &entry) {
    std::string bytes;
    Extract(entry, [&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    return bytes;
}

void CompiledHelp::Fail(const std::string &reason) const {
    throw IndexReadError(path_, reason);
}

// An empty entry means that the directory was being read. Fail does not return, so no case runs
// into the next.
void CompiledHelp::FailWith(int code, std::string_view entry) const {
    const ArchiveIo *io = library_ ? &library_->io : nullptr;
    const std::string what = entry.empty() ? std::string("its directory") : "'" + std::string(entry) + "'";
    switch (code) {
        case MSPACK_ERR_SIGNATURE:
            if (entry.empty()) Fail("not a compiled help file (bad header)");
            Fail("damaged compiled help file (" + what + " has a bad header)");
        case MSPACK_ERR_READ:
            // A read error with an errno is the system's and is passed on as such; without one the
            // data simply ended too early.
            if (io && io->ReadErrno() != 0) Fail(std::strerror(io->ReadErrno()));
            Fail("truncated compiled help file (" + what + " runs past its end)");
        case MSPACK_ERR_NOMEMORY:
            // Tells a refusal by the budget, which names the limit, from the system having no
            // memory left.
            if (io && io->OverMemoryBudget())
                Fail("compiled help file needs more than " + SizeText(limits_.memoryBytes) +
                     " of memory to read");
            Fail(std::strerror(ENOMEM));
        case MSPACK_ERR_WRITE:
            Fail("damaged compiled help file (" + what + " unpacks to more than its size)");
        case MSPACK_ERR_SEEK:
        case MSPACK_ERR_DATAFORMAT:
        case MSPACK_ERR_DECRUNCH:
        case MSPACK_ERR_CHECKSUM:
            if (entry.empty()) Fail("damaged compiled help file (bad directory)");
            Fail("damaged compiled help file (bad compressed data in " + what + ")");
        default:
            Fail("damaged compiled help file (error " + std::to_string(code) + " reading " + what + ")");
    }
}

}  // namespace quorvel::chm
