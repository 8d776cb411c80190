// Standard input read once: a compiled help file, known by its first bytes, is held in memory (libmspack
// seeks, which a pipe cannot), up to as much as its entries may unpack to; anything else stays a stream.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "index/source/IndexSource.h"

namespace quorvel::chm {

inline constexpr std::string_view kStandardInputName = "-";

struct StandardInputRead {
    std::unique_ptr<StreamSource> stream;  // what is not a compiled file; null for one
    std::string compiled;                  // a compiled file's bytes
};

// Throws IndexReadError naming "-" for a compiled file past the limit.
StandardInputRead ReadStandardInput(std::istream &in);

}  // namespace quorvel::chm
