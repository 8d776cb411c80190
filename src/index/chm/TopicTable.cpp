#include "index/chm/TopicTable.h"

#include <cstring>

#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

// The table of a large help file holds some megabytes; more than this is not a topic table.
constexpr std::uint64_t kMostStreamBytes = 64 * kMiB;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::size_t kUrlEntrySize = 12;    // #URLTBL: an id, the topic number, the #URLSTR offset
constexpr std::size_t kUrlStringHeader = 8;  // #URLSTR: two offsets, then the name with its NUL

std::optional<std::uint32_t> DwordAt(std::string_view bytes, std::uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<unsigned>(i)]);
    return value;
}

// The NUL-terminated text at offset, or empty when offset is past the bytes. A text cut off by the
// end of the stream is taken as far as it goes.
std::string TextAt(std::string_view bytes, std::uint64_t at) {
    if (at >= bytes.size()) return {};
    const std::string_view rest = bytes.substr(at);
    return std::string(rest.substr(0, rest.find('\0')));
}

std::string_view Bare(std::string_view local) {
    if (!local.empty() && local.front() == '/') local.remove_prefix(1);
    return local.substr(0, local.find('#'));
}

std::string LowerBare(std::string_view local) {
    std::string key(Bare(local));
    for (char &c : key) c = AsciiLower(c);
    return key;
}

std::string ReadStream(CompiledHelp &help, std::string_view name) {
    const CompiledHelpEntry *entry = help.Find(name);
    if (entry == nullptr) return {};
    if (entry->length > kMostStreamBytes)
        help.Fail("damaged compiled help file (its topic table '" + ShownName(name) + "' is too large)");
    return help.ExtractBytes(*entry);
}

}  // namespace

TopicTable::TopicTable(std::string topics, std::string strings, std::string urlTable, std::string urlStrings)
    : topics_(std::move(topics)),
      strings_(std::move(strings)),
      urlTable_(std::move(urlTable)),
      urlStrings_(std::move(urlStrings)) {
    for (std::uint32_t number = 0; number < Size(); ++number) {
        const std::optional<Topic> topic = At(number);
        if (!topic->title.empty() && !Bare(topic->local).empty())
            titles_.try_emplace(LowerBare(topic->local), topic->title);
    }
}

TopicTable TopicTable::Read(CompiledHelp &help) {
    return TopicTable(ReadStream(help, "/#TOPICS"), ReadStream(help, "/#STRINGS"),
                      ReadStream(help, "/#URLTBL"), ReadStream(help, "/#URLSTR"));
}

std::optional<Topic> TopicTable::At(std::uint32_t number) const {
    if (number >= Size()) return std::nullopt;
    const std::uint64_t at = std::uint64_t{number} * kTopicSize;
    Topic topic;
    const std::uint32_t title = DwordAt(topics_, at + 4).value_or(kNone);
    if (title != kNone) topic.title = TextAt(strings_, title);
    const std::uint32_t urlEntry = DwordAt(topics_, at + 8).value_or(kNone);
    if (urlEntry != kNone && std::uint64_t{urlEntry} + kUrlEntrySize <= urlTable_.size()) {
        if (const auto name = DwordAt(urlTable_, std::uint64_t{urlEntry} + 8))
            topic.local = TextAt(urlStrings_, std::uint64_t{*name} + kUrlStringHeader);
    }
    return topic;
}

std::string TopicTable::TitleOf(std::string_view local) const {
    const auto found = titles_.find(LowerBare(local));
    return found == titles_.end() ? std::string() : found->second;
}

}  // namespace quorvel::chm
