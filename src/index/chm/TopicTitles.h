// The titles of a compiled help file's topics, for the web page's links whose names do not tell them
// apart: the title the compiler kept in the topic table, else the <title> of the page that --topics
// wrote into a folder.
#pragma once

#include <optional>
#include <string>

#include "index/html5/TopicLabels.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// The lookup for index when OpenIndex opened it from the compiled help file at path; topicFolder is
// where that file's topics were written, if they were. An empty lookup for any other index, and
// without the table's titles when the table cannot be read (the page is made all the same).
html5::TopicTitleLookup CompiledTopicTitles(const IndexSource &index, const std::string &path,
                                            const std::optional<std::string> &topicFolder);

}  // namespace quorvel::chm
