// What a website of a compiled help file (WriteSite in OpenIndex.h) is made of: the names of Quorvel's
// own pages, and the references of the help's pages as a crawler follows them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/chm/OpenIndex.h"

namespace quorvel::chm {

// The names Quorvel gives its own pages, each the first of its list that no file of the help takes.
inline constexpr std::string_view kStartPage = "index.html";
inline constexpr std::string_view kStartPageOtherwise = "start";
inline constexpr std::string_view kContentsPage = "contents";
inline constexpr std::string_view kIndexPage = "keywords";

// The references (href and src values, as written) of an HTML page, in order.
std::vector<std::string> PageReferences(std::string_view page);

// The stored name a reference from the page `from` (a stored name) leads to, as written there: its
// folders resolved, its fragment and query dropped, %XX and &amp; decoded; nothing for a reference
// that leaves the help (a scheme, a fragment alone, a path above its root).
std::optional<std::string> ReferencedName(std::string_view from, std::string_view reference);

}  // namespace quorvel::chm
