// The keyword index inside a compiled help file, found as the help viewer finds it and unpacked once
// into an unnamed scratch file, from which the index readers read it like any index file, as often
// as they need.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "index/chm/CompiledHelp.h"
#include "index/chm/HelpEntry.h"
#include "index/chm/TitleFill.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// wanted when given; else the index the system record names; else the only .hhk inside. Throws
// IndexReadError naming the file, and listing the .hhk entries when the choice is not clear.
const CompiledHelpEntry &ChooseIndex(CompiledHelp &help, std::optional<std::string_view> wanted);

// ChooseIndex's choice, or nullptr where the file holds no .hhk (or not the one it names) but a binary
// keyword index, which is then read instead.
const CompiledHelpEntry *ChooseKeywordSource(CompiledHelp &help, std::optional<std::string_view> wanted);

// The binary keyword index of help written out as an .hhk (see BinaryIndexSitemap.h), its titles read in
// the help's code page. Throws IndexReadError naming the file when the index is damaged.
std::string BinaryIndexOf(CompiledHelp &help);

class CompiledIndex final : public IndexSource {
public:
    // Throws IndexReadError naming path.
    explicit CompiledIndex(const std::string &path, std::optional<std::string_view> wanted = std::nullopt,
                           const CompiledHelpLimits &limits = {});
    // The index of a compiled help file already open, such as one read from standard input. fix, when
    // given, writes the index's link targets anew (see FillEmptyTitles).
    CompiledIndex(CompiledHelp &help, std::optional<std::string_view> wanted, const TargetFix &fix = {});
    CompiledIndex(const CompiledIndex &) = delete;
    CompiledIndex &operator=(const CompiledIndex &) = delete;

    void Read(const ChunkConsumer &consume) const override;
    const std::string &EntryName() const { return entryName_; }
    // The encoding of the index's text where it is not UTF-8 and declares none (see HelpTextEncoding).
    const std::optional<std::string> &TextEncoding() const { return encoding_; }
    // What the help says of itself (#SYSTEM): its title as HTML text, its language (BCP 47).
    const std::optional<std::string> &OwnTitle() const { return title_; }
    const std::optional<std::string> &OwnLanguage() const { return language_; }

private:
    void Unpack(CompiledHelp &help, std::optional<std::string_view> wanted, const TargetFix &fix);
    // Writes the index anew with its empty titles filled from the topic table, and its targets fixed,
    // where it can.
    void FillTitles(CompiledHelp &help, const TargetFix &fix);

    std::string path_;
    std::string entryName_;
    ScratchText text_;
    std::optional<std::string> encoding_;
    std::optional<std::string> title_;
    std::optional<std::string> language_;
};

}  // namespace quorvel::chm
