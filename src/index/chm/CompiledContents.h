// The table of contents inside a compiled help file (.hhc), found as the help viewer finds it: the one
// the system record names, else the only one. Unpacked once into an unnamed scratch file, from which
// the contents page reads it as often as it needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/chm/CompiledHelp.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// wanted when given; else the .hhc the system record names; else the only .hhc inside. Throws
// IndexReadError naming the file, listing the .hhc entries when the choice is not clear.
const CompiledHelpEntry &ChooseContents(CompiledHelp &help, std::optional<std::string_view> wanted);

class CompiledContents final : public IndexSource {
public:
    // Throws IndexReadError naming path.
    explicit CompiledContents(const std::string &path, std::optional<std::string_view> wanted = std::nullopt,
                              const CompiledHelpLimits &limits = {});
    ~CompiledContents() override;
    CompiledContents(const CompiledContents &) = delete;
    CompiledContents &operator=(const CompiledContents &) = delete;

    void Read(const ChunkConsumer &consume) const override;
    // The code page the help's language is written in, for text that is not UTF-8.
    std::uint32_t CodePage() const { return codePage_; }

private:
    std::string path_;
    int fd_ = -1;
    std::uint32_t codePage_ = 1252;
};

}  // namespace quorvel::chm
