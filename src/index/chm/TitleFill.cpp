/*
 * Rewrites an index in two passes over the same source. The first only counts what would change,
 * and when that is nothing, the function returns before anything is written. The second turns each
 * entry back into text through SitemapText and hands it on in pieces. Both sinks hold the topic
 * table and the callbacks by reference, so these must outlive them.
 */
#include "index/chm/TitleFill.h"

#include "index/chm/SitemapText.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::chm {

namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

std::optional<std::string_view> Fixed(const TargetFix &fix, std::optional<std::string_view> target,
                                      std::optional<std::string> &storage) {
    // The result may point into storage, so it holds only until storage is next assigned. A target
    // that is present always gives a value, which lets OnEntry dereference it.
    if (!target || !fix) return target;
    storage = fix(*target);
    return storage ? std::optional<std::string_view>(*storage) : target;
}

class FillableCount final : public SitemapEntrySink {
public:
    FillableCount(const TopicTable &topics, const TargetFix &fix) : topics_(topics), fix_(fix) {}
    void OnEntry(const SitemapEntry &entry) override {
        if (fix_ && entry.target && fix_(*entry.target)) ++count;
        for (const SitemapTopic &topic : entry.topics) {
            // A topic can count twice, for its title and for its target; only whether the count is
            // zero matters.
            if (topic.title.empty() && topic.target && !topics_.TitleOf(*topic.target).empty()) ++count;
            if (fix_ && topic.target && fix_(*topic.target)) ++count;
        }
    }
    std::size_t count = 0;

private:
    const TopicTable &topics_;
    const TargetFix &fix_;
};

class FilledWriter final : public SitemapEntrySink {
public:
    FilledWriter(const TopicTable &topics, const std::function<void(std::string_view)> &write,
                 const TargetFix &fix)
        : topics_(topics), write_(write), fix_(fix) {}
    void OnEntry(const SitemapEntry &entry) override {
        std::optional<std::string> storage;
        // A continued entry belongs to a keyword already written, so its topics join the object
        // still open.
        if (!entry.continued) {
            // The reader counts levels from 1 and SitemapText from 0.
            text_.Keyword(entry.level - 1, entry.keyword);
            if (entry.target) text_.KeywordTarget(*Fixed(fix_, entry.target, storage));
        }
        for (const SitemapTopic &topic : entry.topics) {
            const std::optional<std::string_view> target = Fixed(fix_, topic.target, storage);
            // The title is looked up by the target as the index has it, as in the count, while the
            // fixed one is written.
            if (topic.title.empty() && topic.target)
                // The table's titles are plain text in the index's code page; a value needs its quotes
                // escaped.
                text_.Topic(HtmlEscaped(topics_.TitleOf(*topic.target), true), target);
            else
                text_.Topic(topic.title, target);
        }
        for (const SitemapSeeAlso &other : entry.seeAlso) text_.SeeAlso(other.name);
        // Tested once an entry, so a piece can run past kPieceBytes by what the last entry added.
        if (text_.Size() >= kPieceBytes) write_(text_.Take());
    }
    void Finish() {
        text_.Finish();
        write_(text_.Take());
    }

private:
    const TopicTable &topics_;
    const std::function<void(std::string_view)> &write_;
    const TargetFix &fix_;
    SitemapText text_;
};

}  // namespace

bool FillEmptyTitles(const IndexSource &index, const TopicTable &topics,
                     const std::function<void(std::string_view)> &write, const TargetFix &fix) {
    // Without titles or a fix nothing can change, so the index is not even read.
    if (topics.Size() == 0 && !fix) return false;
    FillableCount count(topics, fix);
    SitemapReader(count).Read(index);
    if (count.count == 0) return false;
    FilledWriter writer(topics, write, fix);
    SitemapReader(writer).Read(index);
    writer.Finish();
    return true;
}

}  // namespace quorvel::chm
