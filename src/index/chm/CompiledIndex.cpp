#include "index/chm/CompiledIndex.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

constexpr std::string_view kSystemRecord = "/#SYSTEM";
constexpr std::uint16_t kIndexFileCode = 1;
constexpr std::uint64_t kMostSystemRecord = 4 * kMiB;  // a few kilobytes in practice

std::string_view Shown(std::string_view name) {
    return name.starts_with('/') ? name.substr(1) : name;
}

bool IsKeywordIndex(const CompiledHelpEntry &entry) {
    constexpr std::string_view kExtension = ".hhk";
    if (IsInternalEntry(entry.name) || entry.name.size() < kExtension.size()) return false;
    return EqualsIgnoringAsciiCase(std::string_view(entry.name).substr(entry.name.size() - kExtension.size()),
                                   kExtension);
}

std::uint16_t Word(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

std::optional<std::string> SystemIndexName(CompiledHelp &help) {
    const CompiledHelpEntry *record = help.Find(kSystemRecord);
    if (record == nullptr) return std::nullopt;
    if (record->length > kMostSystemRecord)
        help.Fail("damaged compiled help file (its system record is too large)");
    const std::string bytes = help.ExtractBytes(*record);
    // A version word, then records of a code word, a length word and that many bytes of data.
    for (std::size_t at = 4; at + 4 <= bytes.size();) {
        const std::uint16_t code = Word(bytes, at);
        const std::size_t length = Word(bytes, at + 2);
        at += 4;
        if (length > bytes.size() - at) break;
        if (code == kIndexFileCode) {
            std::string name = bytes.substr(at, length);
            name.resize(std::strlen(name.c_str()));  // the value ends at its NUL
            for (char &c : name) {
                if (c == '\\') c = '/';  // written on Windows, where either separates folders
            }
            if (!name.empty()) return name;
        }
        at += length;
    }
    return std::nullopt;
}

const CompiledHelpEntry &ChooseIndex(CompiledHelp &help, std::optional<std::string_view> wanted) {
    std::vector<const CompiledHelpEntry *> indexes;
    for (const CompiledHelpEntry &entry : help.Entries()) {
        if (IsKeywordIndex(entry)) indexes.push_back(&entry);
    }
    std::string listing;
    for (const CompiledHelpEntry *entry : indexes) {
        if (!listing.empty()) listing += ", ";
        listing += ShownName(entry->name);
    }
    const std::string inside =
        indexes.empty() ? " and holds no keyword index (.hhk)" : " (keyword indexes inside: " + listing + ")";

    if (wanted) {
        if (const CompiledHelpEntry *entry = help.Find(*wanted)) return *entry;
        help.Fail("has no entry '" + ShownName(*wanted) + "'" + inside);
    }
    if (const std::optional<std::string> named = SystemIndexName(help)) {
        if (const CompiledHelpEntry *entry = help.Find(*named)) return *entry;
        help.Fail("its keyword index '" + ShownName(*named) + "' is missing" + inside);
    }
    if (indexes.size() == 1) return *indexes.front();
    if (indexes.empty()) help.Fail("holds no keyword index (.hhk)");
    help.Fail("holds several keyword indexes and names none: " + listing);
}

CompiledIndex::CompiledIndex(const std::string &path, std::optional<std::string_view> wanted,
                             const CompiledHelpLimits &limits)
    : path_(path) {
    CompiledHelp help(path, limits);
    const CompiledHelpEntry &entry = ChooseIndex(help, wanted);
    entryName_ = Shown(entry.name);
    try {
        fd_ = OpenScratchFile();
    } catch (const std::exception &error) {
        throw IndexReadError(path_, std::string("cannot unpack its index: ") + error.what());
    }
    try {
        help.Extract(entry, [this](std::string_view chunk) {
            if (const int error = WriteAll(fd_, chunk))
                throw IndexReadError(path_, std::string("cannot unpack its index: ") + std::strerror(error));
            return true;
        });
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

CompiledIndex::~CompiledIndex() {
    if (fd_ >= 0) ::close(fd_);
}

void CompiledIndex::Read(const ChunkConsumer &consume) const {
    ReadDescriptorChunks(fd_, path_, consume);
}

}  // namespace quorvel::chm
