// hhk2html's contents page: a table of contents (.hhc) given as INDEX, on standard input, or inside a
// compiled help file, written as a nested tree.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "index/page/ByteSink.h"
#include "index/page/Warnings.h"

namespace quorvel::cli {

struct ContentsRequest {
    std::string index;                     // as given; "-" for standard input
    std::optional<std::string> entryName;  // --index: the .hhc to read from a compiled file
    bool html5 = false;
    std::string title;
    std::optional<std::string> encoding;
};

// Asked for with --contents, or INDEX named like a table of contents (.hhc, in any case).
bool WantsContents(bool asked, const std::string &index);

// Throws as the keyword page's conversion does.
void ConvertContentsOf(const ContentsRequest &request, std::istream &in, ByteSink &out,
                       WarningSink *warnings);

}  // namespace quorvel::cli
