// Opening whatever file the user names as an index: a compiled help file, known by its first bytes,
// gives the keyword index inside it; any other file is read as an index itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "index/source/IndexSource.h"

namespace quorvel::chm {

// compiledIndex picks one of several indexes inside a compiled help file. Throws IndexReadError.
std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex = std::nullopt);

}  // namespace quorvel::chm
