// Standard input as INDEX: a compiled help file, known by its first bytes as on disk, gives the keyword
// index inside it; anything else is read as an index itself.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "index/source/IndexSource.h"

namespace quorvel::cli {

// Throws IndexReadError naming "-".
std::unique_ptr<IndexSource> OpenStandardInput(std::istream &in, const std::optional<std::string> &indexName);

}  // namespace quorvel::cli
