// A compiled HTML Help file (.chm) opened for reading: its directory of entries, and any entry
// decompressed on demand into a ChunkConsumer. Read through libmspack; names and sizes in the file are
// untrusted, so every size is checked against limits before anything is decompressed, and the
// library's own memory is held to a budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/chm/OpenIndex.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

inline constexpr std::uint64_t kMiB = 1024 * 1024;

struct CompiledHelpLimits {
    std::uint64_t entryBytes = 256 * kMiB;   // the most one entry may unpack to
    std::uint64_t totalBytes = 1024 * kMiB;  // the most all entries together may unpack to
    std::size_t memoryBytes = 128 * kMiB;    // what the library may allocate for one file
};

struct CompiledHelpEntry {
    std::string name;  // as stored: "/topics/a.htm"; names starting "::" are the library's own
    std::uint64_t length = 0;
    std::uint64_t offset = 0;  // within its section
    bool compressed = false;
    std::size_t id = 0;
};

// The first bytes of every compiled help file.
inline constexpr std::string_view kCompiledHelpSignature = "ITSF";

bool HasCompiledHelpSignature(std::string_view firstBytes);

// "N MiB" for whole mebibytes, else "N bytes".
std::string SizeText(std::uint64_t bytes);

// The compiler's own records ("/#SYSTEM", "/$WWKeywordLinks/...", "::DataSpace/...") rather than files
// of the help.
bool IsInternalEntry(std::string_view name);

// An entry name made safe to quote in a message (Printable, cut as index values are).
std::string ShownName(std::string_view name);

class CompiledHelp {
public:
    // Opens the regular file at path. Throws IndexReadError naming path.
    explicit CompiledHelp(const std::string &path, const CompiledHelpLimits &limits = {});
    // Reads a file held in memory; bytes must outlive this. name stands for it in errors.
    CompiledHelp(std::string_view bytes, std::string name, const CompiledHelpLimits &limits = {});
    ~CompiledHelp();
    CompiledHelp(const CompiledHelp &) = delete;
    CompiledHelp &operator=(const CompiledHelp &) = delete;

    const std::string &Path() const { return path_; }
    const CompiledHelpLimits &Limits() const { return limits_; }
    // In directory order, without the library's own "::" entries. Some writers leave blocks of a large
    // directory out of the chain of listing chunks libmspack follows; the help viewer still finds their
    // files, so every listing chunk is read, and those entries come last.
    const std::vector<CompiledHelpEntry> &Entries() const { return entries_; }
    // ASCII letters in either case match, as the help viewer looks names up; the leading '/' may be left out.
    const CompiledHelpEntry *Find(std::string_view name) const;

    // Throws IndexReadError when the entry's sizes are past the limits, or it cannot be unpacked safely.
    void CheckExtractable(const CompiledHelpEntry &entry) const;
    // Hands the entry's bytes to consume in pieces. Throws IndexReadError naming the file; an exception
    // from consume reaches the caller as it was.
    void Extract(const CompiledHelpEntry &entry, const ChunkConsumer &consume);
    std::string ExtractBytes(const CompiledHelpEntry &entry);

    [[noreturn]] void Fail(const std::string &reason) const;

private:
    struct Library;

    void Open();
    void AddUnchainedEntries();
    [[noreturn]] void FailWith(int code, std::string_view entry) const;

    std::string path_;
    CompiledHelpLimits limits_;
    int fd_ = -1;
    std::unique_ptr<Library> library_;
    std::vector<CompiledHelpEntry> entries_;
    // Each name in ASCII lower case, without its leading '/', to its first entry; made on the first Find.
    mutable std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace quorvel::chm
