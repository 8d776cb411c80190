// The topic table of a compiled help file: what the binary keyword index (and the binary contents)
// point to by number. #TOPICS holds 16 bytes a topic: where its title lies in #STRINGS and where its
// entry lies in #URLTBL, which in turn says where its file name lies in #URLSTR. Titles are in the
// file's code page, names as the file stores them. Every offset is checked: a topic whose records do
// not add up has no title or no name, and the table never reads outside its streams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {

struct Topic {
    std::string title;  // empty when the table has none
    std::string local;  // the file (with any #fragment) as stored; empty when the table has none
};

class TopicTable {
public:
    TopicTable() = default;
    // The four streams as stored; any of them may be empty or damaged.
    TopicTable(std::string topics, std::string strings, std::string urlTable, std::string urlStrings);

    // Reads the streams of help that exist. Throws IndexReadError when one is past the size a topic
    // table can reasonably have, or cannot be unpacked.
    static TopicTable Read(CompiledHelp &help);

    std::uint32_t Size() const { return static_cast<std::uint32_t>(topics_.size() / kTopicSize); }
    // Topic number, or nothing when it is past the table.
    std::optional<Topic> At(std::uint32_t number) const;
    // The title of the first topic whose file is local (ASCII case and a leading '/' aside), or empty.
    std::string TitleOf(std::string_view local) const;

private:
    static constexpr std::size_t kTopicSize = 16;

    std::string topics_, strings_, urlTable_, urlStrings_;
    std::unordered_map<std::string, std::string> titles_;  // by file name in lower case, the first wins
};

}  // namespace quorvel::chm
