#include "index/chm/CompiledIndex.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "index/chm/BinaryIndex.h"
#include "index/chm/BinaryIndexSitemap.h"
#include "index/chm/CodePage.h"
#include "index/chm/TitleFill.h"
#include "index/files/OutputFile.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"
#include "index/html5/TextDecoding.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

constexpr std::string_view kSystemRecord = "/#SYSTEM";
constexpr std::uint16_t kIndexFileCode = 1;
constexpr std::uint64_t kMostSystemRecord = 4 * kMiB;  // a few kilobytes in practice
constexpr std::uint64_t kMostBinaryIndex = 64 * kMiB;  // some megabytes for the largest help files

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

// Whether sitemap bytes given in pieces hold an object of the sitemap's type at all.
class SitemapObjectScan {
public:
    void Feed(std::string_view chunk) {
        if (found_) return;
        window_ += chunk;
        for (char &c : window_) c = AsciiLower(c);
        found_ = window_.find(kType) != std::string::npos;
        if (window_.size() > kType.size()) window_.erase(0, window_.size() - kType.size());
    }
    bool Found() const { return found_; }

private:
    static constexpr std::string_view kType = "text/sitemap";
    std::string window_;
    bool found_ = false;
};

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

const CompiledHelpEntry *ChooseKeywordSource(CompiledHelp &help, std::optional<std::string_view> wanted) {
    try {
        return &ChooseIndex(help, wanted);
    } catch (const IndexReadError &) {
        const bool severalIndexes = std::ranges::count_if(help.Entries(), IsKeywordIndex) > 1;
        if (wanted || severalIndexes || help.Find(kBinaryIndexEntry) == nullptr) throw;
        return nullptr;
    }
}

std::string BinaryIndexOf(CompiledHelp &help) {
    const CompiledHelpEntry *btree = help.Find(kBinaryIndexEntry);
    if (btree == nullptr) help.Fail("holds no keyword index (.hhk)");
    if (btree->length > kMostBinaryIndex) help.Fail("damaged binary keyword index (too large)");
    try {
        const std::string bytes = help.ExtractBytes(*btree);
        // The index's header names the code page the compiler wrote titles in; else the language does.
        std::uint32_t codePage = ReadBinaryIndexHeader(bytes).codePage;
        if (codePage == 0) codePage = CodePageOfLcid(SystemLcid(help).value_or(0));
        std::string encoding = CodePageEncoding(codePage);
        try {
            const html5::Codec known(encoding);
        } catch (const html5::UnknownEncodingError &) {
            encoding = CodePageEncoding(CodePageOfLcid(0));
        }
        return BinaryIndexSitemap(bytes, TopicTable::Read(help), encoding);
    } catch (const BinaryIndexError &error) {
        help.Fail(error.what());
    }
}

CompiledIndex::CompiledIndex(const std::string &path, std::optional<std::string_view> wanted,
                             const CompiledHelpLimits &limits)
    : path_(path) {
    CompiledHelp help(path, limits);
    Unpack(help, wanted);
}

CompiledIndex::CompiledIndex(CompiledHelp &help, std::optional<std::string_view> wanted)
    : path_(help.Path()) {
    Unpack(help, wanted);
}

void CompiledIndex::Unpack(CompiledHelp &help, std::optional<std::string_view> wanted) {
    const CompiledHelpEntry *entry = ChooseKeywordSource(help, wanted);
    try {
        fd_ = OpenScratchFile();
    } catch (const std::exception &error) {
        throw IndexReadError(path_, std::string("cannot unpack its index: ") + error.what());
    }
    try {
        const auto keep = [this](std::string_view chunk) {
            if (const int error = WriteAll(fd_, chunk))
                throw IndexReadError(path_, std::string("cannot unpack its index: ") + std::strerror(error));
            return true;
        };
        SitemapObjectScan scan;
        if (entry != nullptr) {
            entryName_ = Shown(entry->name);
            help.Extract(*entry, [&](std::string_view chunk) { return scan.Feed(chunk), keep(chunk); });
            if (scan.Found() && help.Find("/#TOPICS") != nullptr) FillTitles(help, keep);
        }
        // An .hhk with no entry at all, as some compilers leave beside the binary index, stands for it.
        if ((entry == nullptr || !scan.Found()) && (wanted == std::nullopt) &&
            help.Find(kBinaryIndexEntry) != nullptr) {
            if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
                throw IndexReadError(path_, std::string("cannot unpack its index: ") + std::strerror(errno));
            entryName_ = Shown(kBinaryIndexEntry);
            keep(BinaryIndexOf(help));
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

void CompiledIndex::FillTitles(CompiledHelp &help, const std::function<bool(std::string_view)> &keep) {
    const TopicTable topics = TopicTable::Read(help);
    const int unfilled = fd_;
    const FunctionSource index(
        [this, unfilled](const ChunkConsumer &consume) { ReadDescriptorChunks(unfilled, path_, consume); });
    try {
        fd_ = OpenScratchFile();
    } catch (const std::exception &error) {
        fd_ = unfilled;
        throw IndexReadError(path_, std::string("cannot unpack its index: ") + error.what());
    }
    bool filled = false;
    try {
        filled = FillEmptyTitles(index, topics, [&keep](std::string_view piece) { keep(piece); });
    } catch (...) {
        ::close(fd_);
        fd_ = unfilled;
        throw;
    }
    ::close(filled ? unfilled : std::exchange(fd_, unfilled));
}

CompiledIndex::~CompiledIndex() {
    if (fd_ >= 0) ::close(fd_);
}

void CompiledIndex::Read(const ChunkConsumer &consume) const {
    ReadDescriptorChunks(fd_, path_, consume);
}

}  // namespace quorvel::chm
