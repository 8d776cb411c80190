// Filling the empty titles of an .hhk (Name="", which some generators write for every topic) from the
// compiled file's topic table, where the compiler kept each topic's title. The index is read with the
// sitemap reader and written anew in the classic layout, each empty title given the table's title of
// its file; everything else is written as the reader read it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "index/chm/TopicTable.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// A link target written anew (such as with a stored file's own case), or nothing to keep it.
using TargetFix = std::function<std::optional<std::string>(std::string_view target)>;

// Writes the index anew to write, in pieces, when the table has a title for at least one of its empty
// titles, or fix changes a target; returns whether it did. Throws IndexReadError from the source.
bool FillEmptyTitles(const IndexSource &index, const TopicTable &topics,
                     const std::function<void(std::string_view)> &write, const TargetFix &fix = {});

}  // namespace quorvel::chm
