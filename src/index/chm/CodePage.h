// The code page of a compiled help file's own text (titles in the topic table, the .hhk and .hhc as the
// compiler stored them): Windows wrote them in the ANSI code page of the help's language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {

// The ANSI code page Windows uses for a language identifier (LCID); 1252 for the languages it writes
// in Western European letters and for any it does not know.
std::uint32_t CodePageOfLcid(std::uint32_t lcid);

// The name iconv knows a Windows code page by ("CP1252", "CP932").
std::string CodePageEncoding(std::uint32_t codePage);

// The language the system record (#SYSTEM) gives, if it gives one.
std::optional<std::uint32_t> SystemLcid(CompiledHelp &help);

// The language (BCP 47) of the help's LCID, if the system record gives one.
std::optional<std::string> HelpLanguage(CompiledHelp &help);

// The help's own title (#SYSTEM) read in its code page, as HTML text; nothing when it gives none.
std::optional<std::string> HelpTitle(CompiledHelp &help);

// The encoding of the help's own text that is not UTF-8: codePage when not 0 (one the file names
// itself), else the code page of the help's language; Windows-1252 where the C library knows neither.
// Nothing when codePage is 0 and the file names no language.
std::optional<std::string> HelpTextEncoding(CompiledHelp &help, std::uint32_t codePage = 0);

}  // namespace quorvel::chm
