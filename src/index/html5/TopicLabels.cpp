#include "index/html5/TopicLabels.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "index/html5/HeaderHints.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"
#include "index/text/Ascii.h"
#include "index/text/Utf8.h"

namespace quorvel::html5 {

namespace {

// Which labels are empty or met more than once (among themselves, or the keyword's own when taken);
// whether any is. Most keywords have a few topics, compared each with each without a table.
bool Clashes(const std::vector<std::string> &labels, std::string_view keyword, bool keywordTaken,
             std::vector<bool> &clash) {
    constexpr std::size_t kMostCompared = 16;
    const std::size_t n = labels.size();
    clash.assign(n, false);
    bool any = false;
    if (n <= kMostCompared) {
        for (std::size_t i = 0; i < n; ++i) {
            bool c = clash[i] || labels[i].empty() || (keywordTaken && labels[i] == keyword);
            for (std::size_t j = i + 1; j < n; ++j) {
                if (labels[j] == labels[i]) clash[j] = c = true;
            }
            clash[i] = c;
            any = any || c;
        }
        return any;
    }
    std::unordered_map<std::string_view, int> seen;
    seen.reserve(n);
    for (const std::string &label : labels) ++seen[label];
    for (std::size_t i = 0; i < n; ++i) {
        const std::string &label = labels[i];
        clash[i] = label.empty() || seen[label] > 1 || (keywordTaken && label == keyword);
        any = any || clash[i];
    }
    return any;
}

// The most of a page looked at for its title: a head longer than this is not a page's head.
constexpr std::size_t kMostHeadBytes = HeaderHints::kMostHeaderBytes;

}  // namespace

std::optional<std::string> TopicPageTitle(std::string_view page, std::string_view fallbackEncoding) {
    page = page.substr(0, kMostHeadBytes);
    const std::string lowered = AsciiLowered(page);
    std::size_t open = lowered.find("<title");
    while (open != std::string::npos && open + 6 < lowered.size() && lowered[open + 6] != '>' &&
           lowered[open + 6] != ' ' && lowered[open + 6] != '\t' && lowered[open + 6] != '\r' &&
           lowered[open + 6] != '\n')
        open = lowered.find("<title", open + 6);
    if (open == std::string::npos) return std::nullopt;
    const std::size_t start = lowered.find('>', open);
    const std::size_t end = start == std::string::npos ? start : lowered.find("</title", start);
    if (end == std::string::npos) return std::nullopt;
    const std::string_view raw = page.substr(start + 1, end - start - 1);

    // The head as far as the title, read as an index's header is; the charset it declares wins.
    HeaderHints hints;
    hints.Feed(page.substr(0, end));
    hints.Feed("<ul");
    Utf8Check utf8;
    utf8.Feed(raw);
    std::unique_ptr<Codec> codec;
    for (const std::string_view name :
         {hints.Charset() ? std::string_view(*hints.Charset()) : "",
          utf8.Valid() ? std::string_view("utf-8") : fallbackEncoding, std::string_view("windows-1252")}) {
        if (codec || name.empty()) continue;
        try {
            codec = std::make_unique<Codec>(name);
        } catch (const UnknownEncodingError &) {
        }
    }
    ValueDecoder decoder(*codec, nullptr);
    std::string title = CollapseBlanks(decoder.Decode(raw));
    if (title.empty()) return std::nullopt;
    return title;
}

std::string PageName(std::string_view target) {
    std::string_view path = target.substr(0, target.find_first_of("#?"));
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot > 0) path = path.substr(0, dot);
    return std::string(path);
}

std::vector<std::string> LabelTopics(std::string_view keyword, bool keywordTaken,
                                     const std::vector<TopicToLabel> &topics,
                                     const TopicTitleLookup &titles) {
    std::vector<std::string> labels;
    LabelTopics(keyword, keywordTaken, topics, titles, labels);
    return labels;
}

void LabelTopics(std::string_view keyword, bool keywordTaken, const std::vector<TopicToLabel> &topics,
                 const TopicTitleLookup &titles, std::vector<std::string> &labels) {
    labels.resize(topics.size());
    for (std::size_t i = 0; i < topics.size(); ++i) {
        labels[i].clear();
        AppendCollapsedBlanks(ReadableTitle(topics[i].title), labels[i]);
    }
    thread_local std::vector<bool> clash;  // kept from call to call, as the labels are
    if (!Clashes(labels, keyword, keywordTaken, clash)) return;
    const std::string keywordKey = MatchKey(keyword);

    // Known titles, then page names, then pages with their fragments, for the topics whose names do
    // not tell them apart.
    for (int step = 0; step < 3; ++step) {
        bool any = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (!clash[i] || topics[i].target.empty()) continue;
            std::string better;
            if (step == 0) {
                if (!titles) continue;
                if (std::optional<std::string> title = titles(topics[i].target))
                    better = CollapseBlanks(*title);
            } else {
                std::string page = PageName(topics[i].target);
                // A name that is only the page's own says nothing beside the page and its fragment.
                const std::string pageKey = MatchKey(page);
                if (step == 2) {
                    const std::size_t hash = topics[i].target.find('#');
                    if (hash == std::string_view::npos || hash + 1 == topics[i].target.size()) continue;
                    page += topics[i].target.substr(hash);
                }
                const std::string own = CollapseBlanks(ReadableTitle(topics[i].title));
                const std::string ownKey = MatchKey(own);
                if (!page.empty())
                    better = ownKey.empty() || ownKey == keywordKey || pageKey == ownKey
                                 ? page
                                 : own + " (" + page + ")";
            }
            if (!better.empty()) labels[i] = std::move(better), any = true;
        }
        if (any) Clashes(labels, keyword, keywordTaken, clash);
    }

    // Numbers for what is still alike: "[1]" alone where the name adds nothing to the keyword.
    std::unordered_map<std::string, int> used;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!clash[i]) ++used[labels[i]];
    }
    int number = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!clash[i]) continue;
        const std::string key = MatchKey(labels[i]);
        const std::string stem = key.empty() || key == keywordKey ? std::string() : labels[i] + " ";
        std::string label;
        do {
            label = stem + "[" + std::to_string(++number) + "]";
        } while (used.contains(label));
        ++used[label];
        labels[i] = std::move(label);
    }
}

}  // namespace quorvel::html5
