// Builds small compiled help files by hand, for what no compiler writes: hostile names, sizes that lie,
// directories that do not add up. Only the uncompressed section is used, so each entry's bytes lie in
// the file as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::test {

struct ChmEntry {
    std::string name;
    std::string bytes;
    std::optional<std::uint64_t> declaredLength;  // what the directory claims instead of the true size
};

struct ChmLayout {
    std::uint32_t chunkCount = 1;  // the header's claim; one chunk is written
};

inline void PutLe(std::string &out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The directory's variable-length numbers: seven bits a byte, most significant first.
inline void PutEncInt(std::string &out, std::uint64_t value) {
    std::string groups(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) groups.insert(groups.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    out += groups;
}

inline std::string BuildChm(const std::vector<ChmEntry> &entries, const ChmLayout &layout = {}) {
    constexpr std::uint64_t kChunk = 4096;
    constexpr std::uint64_t kHeader = 0x60, kSection0 = 0x18, kDirectoryHeader = 0x54;
    const std::string guid1("\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC", 16);
    const std::string guid2("\x11\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC", 16);

    std::string chunk = "PMGL";
    PutLe(chunk, 2, 4);  // quick reference area: just the entry count
    PutLe(chunk, 0, 4);
    PutLe(chunk, 0xFFFFFFFF, 4);  // no previous chunk
    PutLe(chunk, 0xFFFFFFFF, 4);  // no next chunk
    std::string content;
    for (const ChmEntry &entry : entries) {
        PutEncInt(chunk, entry.name.size());
        chunk += entry.name;
        PutEncInt(chunk, 0);  // the uncompressed section
        PutEncInt(chunk, content.size());
        PutEncInt(chunk, entry.declaredLength.value_or(entry.bytes.size()));
        content += entry.bytes;
    }
    chunk.resize(kChunk - 2, '\0');
    PutLe(chunk, entries.size(), 2);

    const std::uint64_t directoryAt = kHeader + kSection0;
    const std::uint64_t contentAt = directoryAt + kDirectoryHeader + kChunk;
    const std::uint64_t fileLength = contentAt + content.size();

    std::string file = "ITSF";
    PutLe(file, 3, 4);
    PutLe(file, kHeader, 4);
    PutLe(file, 1, 4);
    PutLe(file, 0, 4);
    PutLe(file, 0x409, 4);
    file += guid1 + guid2;
    PutLe(file, kHeader, 8);
    PutLe(file, kSection0, 8);
    PutLe(file, directoryAt, 8);
    PutLe(file, kDirectoryHeader + kChunk, 8);
    PutLe(file, contentAt, 8);

    PutLe(file, 0x1FE, 4);
    PutLe(file, 0, 4);
    PutLe(file, fileLength, 8);
    PutLe(file, 0, 8);

    file += "ITSP";
    PutLe(file, 1, 4);
    PutLe(file, kDirectoryHeader, 4);
    PutLe(file, 10, 4);
    PutLe(file, kChunk, 4);
    PutLe(file, 2, 4);           // density
    PutLe(file, 1, 4);           // depth
    PutLe(file, 0xFFFFFFFF, 4);  // no index chunk
    PutLe(file, 0, 4);           // first listing chunk
    PutLe(file, 0, 4);           // last listing chunk
    PutLe(file, 0xFFFFFFFF, 4);
    PutLe(file, layout.chunkCount, 4);
    PutLe(file, 0x409, 4);
    file += guid1;
    PutLe(file, kDirectoryHeader, 4);
    PutLe(file, 0xFFFFFFFF, 4);
    PutLe(file, 0xFFFFFFFF, 4);
    PutLe(file, 0xFFFFFFFF, 4);

    return file + chunk + content;
}

}  // namespace quorvel::test
