// The keyword index inside a compiled help file, found as the help viewer finds it and unpacked once
// into an unnamed scratch file, from which the index readers read it like any index file, as often
// as they need.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "index/chm/CompiledHelp.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// The index named in the file's system record (#SYSTEM), if it names one.
std::optional<std::string> SystemIndexName(CompiledHelp &help);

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
    // The index of a compiled help file already open, such as one read from standard input.
    CompiledIndex(CompiledHelp &help, std::optional<std::string_view> wanted);
    ~CompiledIndex() override;
    CompiledIndex(const CompiledIndex &) = delete;
    CompiledIndex &operator=(const CompiledIndex &) = delete;

    void Read(const ChunkConsumer &consume) const override;
    const std::string &EntryName() const { return entryName_; }

private:
    void Unpack(CompiledHelp &help, std::optional<std::string_view> wanted);
    // Writes the index anew with its empty titles filled from the topic table, where it can.
    void FillTitles(CompiledHelp &help, const std::function<bool(std::string_view)> &keep);

    std::string path_;
    std::string entryName_;
    int fd_ = -1;
};

}  // namespace quorvel::chm
