// The keyword index inside a compiled help file, found as the help viewer finds it and unpacked once
// into an unnamed scratch file, from which the index readers read it like any index file, as often
// as they need.
#pragma once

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

class CompiledIndex final : public IndexSource {
public:
    // Throws IndexReadError naming path.
    explicit CompiledIndex(const std::string &path, std::optional<std::string_view> wanted = std::nullopt,
                           const CompiledHelpLimits &limits = {});
    ~CompiledIndex() override;
    CompiledIndex(const CompiledIndex &) = delete;
    CompiledIndex &operator=(const CompiledIndex &) = delete;

    void Read(const ChunkConsumer &consume) const override;
    const std::string &EntryName() const { return entryName_; }

private:
    std::string path_;
    std::string entryName_;
    int fd_ = -1;
};

}  // namespace quorvel::chm
