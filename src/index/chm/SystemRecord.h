// The system record (#SYSTEM) of a compiled help file: the compiler's settings as records of a code, a
// length and that many bytes (the contents and index files, the default topic, the title, the language).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {

inline constexpr std::uint16_t kContentsFileCode = 0;
inline constexpr std::uint16_t kIndexFileCode = 1;
inline constexpr std::uint16_t kDefaultTopicCode = 2;
inline constexpr std::uint16_t kTitleCode = 3;
inline constexpr std::uint16_t kDefaultWindowCode = 5;

// The data of the first record with code, or nothing when the file has no such record. Throws
// IndexReadError when the system record is too large or cannot be unpacked.
std::optional<std::string> SystemRecord(CompiledHelp &help, std::uint16_t code);

// A record that holds a name or text: up to its NUL, with backslashes as slashes for names.
std::optional<std::string> SystemText(CompiledHelp &help, std::uint16_t code, bool name);

}  // namespace quorvel::chm
