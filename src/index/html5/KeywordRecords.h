// A keyword of the index as one record to sort: its text, the keyword's own target, its topics and
// its See Also names, all decoded to UTF-8, packed into bytes; and the key that puts it in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

struct KeywordTopic {
    std::string title;
    std::optional<std::string> target;
};

struct KeywordRecord {
    std::uint32_t level = 1;
    std::uint32_t group = 0;  // letter group of a top-level keyword (Collation::GroupOf)
    std::string text;         // blanks run together and trimmed
    std::optional<std::string> target;
    std::vector<KeywordTopic> topics;
    std::vector<std::string> seeAlso;
};

void EncodeRecord(const KeywordRecord &record, std::string &out);
// EncodeRecord in two parts, the level and group, then the rest, for a record whose level and group
// are known only later.
void EncodeRecordHead(std::uint32_t level, std::uint32_t group, std::string &out);
void EncodeRecordBody(const KeywordRecord &record, std::string &out);
// The text of a record's body.
std::string_view RecordBodyText(std::string_view body);
// Reads what EncodeRecord wrote into record, reusing its storage.
void DecodeRecord(std::string_view bytes, KeywordRecord &record);

// The text with blanks (space, tab, line breaks, no-break space) run together into one space and
// trimmed: keywords that differ only so are one keyword.
std::string CollapseBlanks(std::string_view text);
// The same appended to out, which keeps its storage from one text to the next.
void AppendCollapsedBlanks(std::string_view text, std::string &out);

}  // namespace quorvel::html5
