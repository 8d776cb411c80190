// The binary keyword index written out as an .hhk in the classic layout, so that both readers and both
// pages take it exactly as they take the index file a compiler was given. Keywords and titles are
// written in ASCII, with a numeric character reference for every other character: every page keeps
// references as they are, so the text shows right whatever encoding a browser reads the page in.
#pragma once

#include <string>
#include <string_view>

#include "index/chm/TopicTable.h"

namespace quorvel::chm {

// btree is the binary index; topics gives its topics' titles and files; titleEncoding (an iconv name)
// is the code page of the titles. Topics the table gives no file are left out, as no link can lead
// to them. Throws BinaryIndexError for a damaged index or a topic number past the table.
std::string BinaryIndexSitemap(std::string_view btree, const TopicTable &topics,
                               const std::string &titleEncoding);

}  // namespace quorvel::chm
