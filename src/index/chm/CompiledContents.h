// The table of contents inside a compiled help file (.hhc), found as the help viewer finds it (see
// HelpEntry.h) and unpacked once, from which the contents page reads it as often as it needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "index/chm/CompiledHelp.h"
#include "index/chm/HelpEntry.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// wanted when given; else the .hhc the system record names; else the only .hhc inside. Throws
// IndexReadError naming the file, listing the .hhc entries when the choice is not clear.
const CompiledHelpEntry &ChooseContents(CompiledHelp &help, std::optional<std::string_view> wanted);

class CompiledContents final : public IndexSource {
public:
    // Throws IndexReadError naming the help file.
    CompiledContents(CompiledHelp &help, std::optional<std::string_view> wanted);
    CompiledContents(const CompiledContents &) = delete;
    CompiledContents &operator=(const CompiledContents &) = delete;

    void Read(const ChunkConsumer &consume) const override;
    const std::string &EntryName() const { return entryName_; }

private:
    ScratchText text_;
    std::string entryName_;
};

}  // namespace quorvel::chm
