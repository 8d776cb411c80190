// The help's windows (#WINDOWS): each a record of settings whose names lie in #STRINGS, among them the
// contents and keyword index the window shows. The window the system record calls the default one is
// the one the help viewer opens, and so picks the help's contents and index where it holds several.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {

// Where a window's record keeps the place in #STRINGS of what it shows.
inline constexpr std::size_t kWindowContentsField = 0x60;
inline constexpr std::size_t kWindowIndexField = 0x64;

// The name the default window gives in field (with slashes for backslashes), or nothing when the help
// names no default window, has no such window, or the window leaves the field empty. Damaged records
// name nothing; throws IndexReadError only when the records are too large or cannot be unpacked.
std::optional<std::string> DefaultWindowName(CompiledHelp &help, std::size_t field);

}  // namespace quorvel::chm
