/*
 * Produces the text of a help file's keyword index and keeps it in a scratch text for repeated
 * reading. Unpack copies the chosen .hhk there while a scan looks for sitemap objects in it;
 * without a usable .hhk the binary index is converted and takes its place. FillTitles may then
 * replace the text with a copy whose empty titles are filled. Encoding, title and language are
 * fetched along the way, so the help file is not needed after construction.
 */
#include "index/chm/CompiledIndex.h"

#include <algorithm>
#include <cstdint>

#include "index/chm/BinaryIndex.h"
#include "index/chm/BinaryIndexSitemap.h"
#include "index/chm/CodePage.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

constexpr std::uint64_t kMostBinaryIndex = 64 * kMiB;  // some megabytes for the largest help files

std::string_view Shown(std::string_view name) {
    return name.starts_with('/') ? name.substr(1) : name;
}

// Whether sitemap bytes given in pieces hold an object of the sitemap's type at all.
class SitemapObjectScan {
public:
    void Feed(std::string_view chunk) {
        if (found_) return;
        // The end of the previous chunk is kept in front of the new one, so a type split as
        // "text/si" and "temap" is still found. The window is lowered in place because kType is in
        // lower case.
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

const CompiledHelpEntry &ChooseIndex(CompiledHelp &help, std::optional<std::string_view> wanted) {
    return ChooseEntry(help, wanted, kKeywordIndexKind);
}

// A null result means that the binary index is to be used. That happens when no entry was asked
// for, at most one .hhk exists and the file holds a binary index; otherwise the error from
// ChooseIndex goes on unchanged.
const CompiledHelpEntry *ChooseKeywordSource(CompiledHelp &help, std::optional<std::string_view> wanted) {
    try {
        return &ChooseIndex(help, wanted);
    } catch (const IndexReadError &) {
        const bool severalIndexes = std::ranges::count_if(help.Entries(), [](const CompiledHelpEntry &entry) {
                                        return IsEntryOfKind(entry, kKeywordIndexKind);
                                    }) > 1;
        if (wanted || severalIndexes || help.Find(kBinaryIndexEntry) == nullptr) throw;
        return nullptr;
    }
}

std::string BinaryIndexOf(CompiledHelp &help) {
    const CompiledHelpEntry *btree = help.Find(kBinaryIndexEntry);
    if (btree == nullptr) help.Fail("holds no keyword index (.hhk)");
    // Checked ahead of ExtractBytes, which would hold the whole entry in memory.
    if (btree->length > kMostBinaryIndex) help.Fail("damaged binary keyword index (too large)");
    try {
        const std::string bytes = help.ExtractBytes(*btree);
        // The index's header names the code page the compiler wrote titles in; else the language does.
        const std::string encoding = HelpTextEncoding(help, ReadBinaryIndexHeader(bytes).codePage)
                                         .value_or(CodePageEncoding(CodePageOfLcid(0)));
        return BinaryIndexSitemap(bytes, TopicTable::Read(help), encoding);
    } catch (const BinaryIndexError &error) {
        // BinaryIndexError does not name the file; Fail throws it again as an IndexReadError that
        // does.
        help.Fail(error.what());
    }
}

CompiledIndex::CompiledIndex(const std::string &path, std::optional<std::string_view> wanted,
                             const CompiledHelpLimits &limits)
    : path_(path), text_(path, "index") {
    // Needed just for the unpacking: the file is closed when the constructor returns.
    CompiledHelp help(path, limits);
    Unpack(help, wanted, {});
}

CompiledIndex::CompiledIndex(CompiledHelp &help, std::optional<std::string_view> wanted, const TargetFix &fix)
    : path_(help.Path()), text_(help.Path(), "index") {
    Unpack(help, wanted, fix);
}

void CompiledIndex::Unpack(CompiledHelp &help, std::optional<std::string_view> wanted, const TargetFix &fix) {
    const CompiledHelpEntry *entry = ChooseKeywordSource(help, wanted);
    encoding_ = HelpTextEncoding(help);
    title_ = HelpTitle(help);
    language_ = HelpLanguage(help);
    SitemapObjectScan scan;
    if (entry != nullptr) {
        // Set even when the entry turns out to be empty; the branch below then overwrites it.
        entryName_ = Shown(entry->name);
        help.Extract(*entry, [&](std::string_view chunk) {
            scan.Feed(chunk);
            text_.Write(chunk);
            return true;
        });
    }
    // An .hhk with no entry at all, as some compilers leave beside the binary index, stands for it.
    if ((entry == nullptr || !scan.Found()) && (wanted == std::nullopt) &&
        help.Find(kBinaryIndexEntry) != nullptr) {
        // Drops what the .hhk left in the scratch text, so that the converted index does not
        // follow it.
        text_.Clear();
        entryName_ = Shown(kBinaryIndexEntry);
        text_.Write(BinaryIndexOf(help));
        // Written as ASCII with character references: it needs no encoding.
        encoding_.reset();
        // Titles from the topic table are already in the converted text, so a second pass is worth
        // making only for fix.
        if (fix) FillTitles(help, fix);
    } else if (scan.Found() && (help.Find("/#TOPICS") != nullptr || fix)) {
        FillTitles(help, fix);
    }
}

void CompiledIndex::FillTitles(CompiledHelp &help, const TargetFix &fix) {
    const TopicTable topics = help.Find("/#TOPICS") != nullptr ? TopicTable::Read(help) : TopicTable();
    const FunctionSource index([this](const ChunkConsumer &consume) { text_.Read(consume); });
    // text_ is being read while the new text is written, so the output needs a scratch of its own.
    // It is swapped in only when FillEmptyTitles returns true; otherwise text_ stays as it was and
    // filled is discarded.
    ScratchText filled(path_, "index");
    if (FillEmptyTitles(
            index, topics, [&filled](std::string_view piece) { filled.Write(piece); }, fix))
        text_.Swap(filled);
}

void CompiledIndex::Read(const ChunkConsumer &consume) const {
    text_.Read(consume);
}

}  // namespace quorvel::chm
