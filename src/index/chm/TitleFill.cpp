#include "index/chm/TitleFill.h"

#include "index/chm/SitemapText.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::chm {

namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

class FillableCount final : public SitemapEntrySink {
public:
    explicit FillableCount(const TopicTable &topics) : topics_(topics) {}
    void OnEntry(const SitemapEntry &entry) override {
        for (const SitemapTopic &topic : entry.topics) {
            if (topic.title.empty() && topic.target && !topics_.TitleOf(*topic.target).empty()) ++count;
        }
    }
    std::size_t count = 0;

private:
    const TopicTable &topics_;
};

class FilledWriter final : public SitemapEntrySink {
public:
    FilledWriter(const TopicTable &topics, const std::function<void(std::string_view)> &write)
        : topics_(topics), write_(write) {}
    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) {
            text_.Keyword(entry.level - 1, entry.keyword);
            if (entry.target) text_.KeywordTarget(*entry.target);
        }
        for (const SitemapTopic &topic : entry.topics) {
            if (topic.title.empty() && topic.target)
                // The table's titles are plain text in the index's code page; a value needs its quotes
                // escaped.
                text_.Topic(HtmlEscaped(topics_.TitleOf(*topic.target), true), topic.target);
            else
                text_.Topic(topic.title, topic.target);
        }
        for (const std::string_view other : entry.seeAlso) text_.SeeAlso(other);
        if (text_.Size() >= kPieceBytes) write_(text_.Take());
    }
    void Finish() {
        text_.Finish();
        write_(text_.Take());
    }

private:
    const TopicTable &topics_;
    const std::function<void(std::string_view)> &write_;
    SitemapText text_;
};

}  // namespace

bool FillEmptyTitles(const IndexSource &index, const TopicTable &topics,
                     const std::function<void(std::string_view)> &write) {
    if (topics.Size() == 0) return false;
    FillableCount count(topics);
    SitemapReader(count).Read(index);
    if (count.count == 0) return false;
    FilledWriter writer(topics, write);
    SitemapReader(writer).Read(index);
    writer.Finish();
    return true;
}

}  // namespace quorvel::chm
