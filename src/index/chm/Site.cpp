#include "index/chm/Site.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "index/chm/BinaryIndex.h"
#include "index/chm/CodePage.h"
#include "index/chm/CompiledContents.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/HelpEntry.h"
#include "index/chm/OpenIndex.h"
#include "index/chm/SystemRecord.h"
#include "index/chm/TopicFolder.h"
#include "index/chm/TopicTable.h"
#include "index/contents/ContentsPage.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/PageFrame.h"
#include "index/html5/PageWords.h"
#include "index/html5/TextDecoding.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/Ascii.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::chm {

namespace {

std::string_view WithoutSlash(std::string_view name) {
    return name.starts_with('/') ? name.substr(1) : name;
}

bool EndsWithFolded(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() &&
           EqualsIgnoringAsciiCase(name.substr(name.size() - tail.size()), tail);
}

// The pages whose references are followed: what a browser shows as HTML.
bool IsPage(std::string_view name) {
    return EndsWithFolded(name, ".htm") || EndsWithFolded(name, ".html") || EndsWithFolded(name, ".xhtml");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether text starts with a URL scheme ("http:", "mailto:"): letters, digits, + - . up to a colon.
bool HasScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && IsAsciiHexDigit(text[i + 1]) &&
            IsAsciiHexDigit(text[i + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A link target of the help's own pages split into the stored name it leads to (below the root) and
// what follows it (#fragment, ?query); nothing for a target that leaves the help.
std::optional<std::pair<std::string, std::string>> SplitTarget(std::string_view target) {
    std::string text(target);
    for (char &c : text) {
        if (c == '\\') c = '/';
    }
    const std::size_t cut = text.find_first_of("#?");
    std::string path = text.substr(0, cut),
                rest = cut == std::string::npos ? std::string() : text.substr(cut);
    // mk:@MSITStore:FILE::/PAGE, ms-its:FILE::/PAGE: the page inside the help.
    if (const std::size_t inside = path.find("::"); inside != std::string::npos)
        path.erase(0, inside + 2);
    else if (HasScheme(path))
        return std::nullopt;
    return std::pair(std::move(path), std::move(rest));
}

// The name the contents give a topic: that of the first entry leading to it, fragment and all.
class ContentsName final : public SitemapEntrySink {
public:
    ContentsName(const CompiledHelp &help, const CompiledHelpEntry &topic, std::string_view rest)
        : help_(help), topic_(topic), rest_(rest) {}
    void OnEntry(const SitemapEntry &entry) override {
        if (name || entry.continued) return;
        std::optional<std::string_view> target = entry.target;
        if (!target && !entry.topics.empty()) target = entry.topics.front().target;
        if (!target || entry.keyword.empty()) return;
        const std::optional<std::pair<std::string, std::string>> split = SplitTarget(*target);
        if (split && split->second == rest_ && help_.Find(split->first) == &topic_)
            name = std::string(entry.keyword);
    }
    std::optional<std::string> name;

private:
    const CompiledHelp &help_;
    const CompiledHelpEntry &topic_;
    std::string_view rest_;
};

}  // namespace

std::vector<std::string> PageReferences(std::string_view page) {
    std::vector<std::string> references;
    const std::string lowered = AsciiLowered(page);
    for (const std::string_view attribute : {std::string_view("href"), std::string_view("src")}) {
        for (std::size_t at = lowered.find(attribute); at != std::string::npos;
             at = lowered.find(attribute, at + 1)) {
            if (at == 0 || !IsBlank(lowered[at - 1])) continue;
            std::size_t i = at + attribute.size();
            while (i < page.size() && IsBlank(page[i])) ++i;
            if (i >= page.size() || page[i] != '=') continue;
            ++i;
            while (i < page.size() && IsBlank(page[i])) ++i;
            if (i >= page.size()) break;
            std::size_t end;
            if (page[i] == '"' || page[i] == '\'') {
                end = page.find(page[i], i + 1);
                if (end == std::string_view::npos) continue;
                ++i;
            } else {
                end = i;
                while (end < page.size() && !IsBlank(page[end]) && page[end] != '>') ++end;
            }
            references.emplace_back(page.substr(i, end - i));
        }
    }
    return references;
}

std::optional<std::string> ReferencedName(std::string_view from, std::string_view reference) {
    std::string text(reference);
    for (std::size_t at; (at = text.find("&amp;")) != std::string::npos;) text.erase(at + 1, 4);
    while (!text.empty() && IsBlank(text.front())) text.erase(0, 1);
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    std::optional<std::pair<std::string, std::string>> split = SplitTarget(text);
    if (!split || split->first.empty()) return std::nullopt;
    const std::string path = PercentDecoded(split->first);
    std::vector<std::string> steps;
    if (!path.starts_with('/')) {
        from = WithoutSlash(from);
        std::size_t start = 0;
        for (std::size_t slash; (slash = from.find('/', start)) != std::string_view::npos; start = slash + 1)
            steps.emplace_back(from.substr(start, slash - start));
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string step =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step == "..") {
            if (steps.empty()) return std::nullopt;
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (steps.empty()) return std::nullopt;
    std::string name;
    for (const std::string &step : steps) name += (name.empty() ? "" : "/") + step;
    return name;
}

namespace {

std::string JoinSteps(const std::vector<std::string> &steps, std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < count; ++i) name += (i == 0 ? "" : "/") + steps[i];
    return name;
}

// Refuses a folder that holds the compiled file: a site must never be able to replace what it is
// made from, nor be served with it.
void RefuseFolderHoldingHelp(const SiteRequest &request) {
    char *folder = ::realpath(request.folder.c_str(), nullptr);
    if (folder == nullptr) return;  // made anew: it holds nothing
    std::string inside = folder;
    std::free(folder);
    char *help = ::realpath(request.help.c_str(), nullptr);
    if (help == nullptr) return;
    const std::string helpPath = help;
    std::free(help);
    if (inside != "/") inside += '/';
    if (helpPath.starts_with(inside))
        throw TopicWriteError(
            request.folder,
            "holds the compiled help file being read; choose another folder; nothing written");
}

// The first of stem.html, stem-2.html, ... (or first itself) that nothing in taken (lower case) is.
std::string FreeName(std::string_view first, std::string_view stem, const std::set<std::string> &taken) {
    if (!first.empty() && !taken.contains(AsciiLowered(first))) return std::string(first);
    for (int number = 1;; ++number) {
        std::string name(stem);
        if (number > 1) name.append("-").append(std::to_string(number));
        name += ".html";
        if (!taken.contains(AsciiLowered(name))) return name;
    }
}

// The language an index's or contents' header gives, if any.
std::optional<std::string> HeaderLanguage(const IndexSource &source) {
    html5::HeaderHints hints;
    source.Read([&hints](std::string_view chunk) {
        hints.Feed(chunk);
        return !hints.Done();
    });
    return hints.Language();
}

// Help text in its code page (a title from #SYSTEM or the topic table) as UTF-8 HTML text.
std::string HelpText(std::string_view bytes, const std::optional<std::string> &encoding) {
    const html5::Codec codec(encoding.value_or("windows-1252"));
    std::string text;
    codec.Append(bytes, text);
    return HtmlEscaped(text, false);
}

}  // namespace

SiteReport WriteSite(const SiteRequest &request, WarningSink *warnings) {
    CompiledHelp help(request.help);
    RefuseFolderHoldingHelp(request);
    SiteReport report;

    // Every file is unpacked once before anything is written; the pages among them give their references.
    std::map<const CompiledHelpEntry *, std::vector<std::string>> references;
    const CompiledHelpEntry *reading = nullptr;
    std::string page;
    const auto takeReferences = [&] {
        if (reading != nullptr) references[reading] = PageReferences(page);
        page.clear();
        reading = nullptr;
    };
    std::vector<PlannedFile> plan =
        PlanTopics(help, [&](const CompiledHelpEntry &entry, std::string_view piece) {
            if (!IsPage(entry.name)) return;
            if (&entry != reading) takeReferences();
            reading = &entry;
            page.append(piece);
        });
    takeReferences();
    report.files = plan.size();

    std::set<std::string> files, folders, taken;  // taken: every name of either, in lower case
    const auto take = [&](const std::vector<std::string> &steps) {
        files.insert(JoinSteps(steps, steps.size()));
        for (std::size_t i = 1; i < steps.size(); ++i) folders.insert(JoinSteps(steps, i));
        for (std::size_t i = 1; i <= steps.size(); ++i) taken.insert(AsciiLowered(JoinSteps(steps, i)));
    };
    std::uint64_t total = 0;
    std::vector<std::pair<std::string, const CompiledHelpEntry *>> pages;  // each page under each name
    for (const PlannedFile &item : plan) {
        take(item.steps);
        total += item.entry->length;
        pages.emplace_back(JoinSteps(item.steps, item.steps.size()), item.entry);
    }

    // A reference that finds a stored file only as the help viewer looks names up, ASCII case aside,
    // gets a copy of it under the name it uses; a page copied into another folder has its own
    // references followed from there.
    for (std::size_t next = 0; next < pages.size(); ++next) {
        const auto found = references.find(pages[next].second);
        if (found == references.end()) continue;
        const std::string from = pages[next].first;
        for (const std::string &reference : found->second) {
            const std::optional<std::string> name = ReferencedName(from, reference);
            if (!name || files.contains(*name) || folders.contains(*name)) continue;
            const CompiledHelpEntry *entry = help.Find(*name);
            if (entry == nullptr || IsInternalEntry(entry->name)) continue;
            std::optional<std::vector<std::string>> steps = TopicPath(*name);
            if (!steps) continue;
            bool clash = false;
            for (std::size_t i = 1; i < steps->size(); ++i)
                clash = clash || files.contains(JoinSteps(*steps, i));
            if (clash) continue;
            total += entry->length;
            if (total > help.Limits().totalBytes)
                help.Fail("its files and the copies its references need unpack to more than " +
                          SizeText(help.Limits().totalBytes) + "; nothing written");
            take(*steps);
            report.copies.push_back(*name);
            pages.emplace_back(*name, entry);
            plan.push_back({std::move(*steps), entry, {}});
        }
    }

    // Quorvel's own pages take names no file of the help has, in any case; a page that cannot take
    // its first name is told.
    const auto ownPage = [&](std::string_view first, std::string_view stem, std::string_view noun) {
        std::string name = FreeName(first, stem, taken);
        taken.insert(AsciiLowered(name));
        if (warnings && name != first)
            warnings->Warn(0, "the help has a file of its own named " + std::string(first) + "; the " +
                                  std::string(noun) + " page is " + name);
        return name;
    };
    report.startPage = ownPage(kStartPage, kStartPageOtherwise, "start");

    // Links on these pages name each file as the help stores it.
    const TargetFix fix = [&help](std::string_view target) -> std::optional<std::string> {
        std::optional<std::pair<std::string, std::string>> split = SplitTarget(target);
        if (!split) return std::nullopt;
        const CompiledHelpEntry *entry = help.Find(split->first);
        if (entry == nullptr || split->first.empty()) return std::nullopt;
        const std::string stored(WithoutSlash(entry->name));
        if (split->first == stored && std::string_view(target).starts_with(stored)) return std::nullopt;
        return stored + split->second;
    };

    const std::optional<std::string> encoding = HelpTextEncoding(help);
    std::string title = request.title;
    if (title.empty()) title = HelpTitle(help).value_or(std::string());
    if (title.empty()) {
        const std::size_t slash = request.help.rfind('/');
        title = HelpText(slash == std::string::npos ? request.help : request.help.substr(slash + 1), "utf-8");
    }

    // The keyword index and the contents as the help viewer picks them; a page only for one that
    // holds entries, so that no link leads to an empty page.
    std::optional<CompiledIndex> index;
    if (request.indexName || help.Find(kBinaryIndexEntry) != nullptr ||
        std::ranges::any_of(help.Entries(), [](const CompiledHelpEntry &entry) {
            return IsEntryOfKind(entry, kKeywordIndexKind);
        }))
        index.emplace(help, request.indexName, fix);
    std::optional<CompiledContents> contents;
    if (request.contentsName || std::ranges::any_of(help.Entries(), [](const CompiledHelpEntry &entry) {
            return IsEntryOfKind(entry, kContentsKind);
        }))
        contents.emplace(help, request.contentsName);
    const bool hasIndex = index && contents::HoldsEntries(*index);
    const bool hasContents = contents && contents::HoldsEntries(*contents);
    if (warnings && !hasIndex)
        warnings->Warn(0, index ? "its keyword index " + ShownName(index->EntryName()) +
                                      " holds no keywords; the site has no index page"
                                : std::string("holds no keyword index; the site has no index page"));
    if (warnings && !hasContents)
        warnings->Warn(0, contents
                              ? "its table of contents " + ShownName(contents->EntryName()) +
                                    " holds no entries; the site has no contents page"
                              : std::string("holds no table of contents; the site has no contents page"));
    const std::string contentsName =
        hasContents ? ownPage(std::string(kContentsPage) + ".html", kContentsPage, "contents")
                    : std::string();
    const std::string indexName =
        hasIndex ? ownPage(std::string(kIndexPage) + ".html", kIndexPage, "index") : std::string();

    // One language for every page of the site: the one given, else the help's, else what its contents
    // or its index say; else each page reads its own.
    std::optional<std::string> language = request.language;
    if (!language) language = HelpLanguage(help);
    if (!language && contents) language = HeaderLanguage(*contents);
    if (!language && index) language = HeaderLanguage(*index);

    // The same links on every page, in the same order, the page shown marked as the current one.
    const html5::PageWords &words = html5::PageWordsFor(language.value_or(""));
    const auto links = [&](const std::string &self) {
        std::vector<html5::FrameLink> shown{
            {report.startPage, std::string(words.start), self == report.startPage}};
        if (hasContents) shown.push_back({contentsName, std::string(words.contents), self == contentsName});
        if (hasIndex) shown.push_back({indexName, std::string(words.index), self == indexName});
        return shown;
    };
    const auto addPage = [&plan](const std::string &name, std::string bytes) {
        plan.push_back({{name}, nullptr, std::move(bytes)});
    };

    if (hasIndex) {
        StringSink out;
        const std::string indexTitle = html5::FillIn(words.indexTitle, "title", title);
        ConvertOptions options{IndexReader::Sitemap, PageFormat::Html5, indexTitle,    request.help,
                               request.encoding,     language,          request.order, index->TextEncoding()};
        options.siteLinks = links(indexName);
        // Titles from the topic table only: the topic pages are not written yet.
        options.topicTitles = CompiledTopicTitles(*index, request.help, std::nullopt);
        Convert(options, *index, out, warnings);
        addPage(indexName, std::move(out.text));
        report.indexPage = indexName;
    }

    const auto contentsOptions = [&](std::string_view pageTitle, const std::string &self) {
        contents::ContentsOptions options;
        options.html5 = true;
        options.title = pageTitle;
        options.indexPath = request.help;
        options.encoding = request.encoding;
        options.helpEncoding = encoding;
        options.language = language;
        options.topicTitles =
            contents ? CompiledTopicTitles(*contents, request.help, std::nullopt) : html5::TopicTitleLookup();
        options.fixTarget = fix;
        options.siteLinks = links(self);
        return options;
    };
    const FunctionSource noContents([](const ChunkConsumer &) {});
    const IndexSource &tree = hasContents ? static_cast<const IndexSource &>(*contents) : noContents;
    if (hasContents) {
        StringSink out;
        const std::string contentsTitle = html5::FillIn(words.contentsTitle, "title", title);
        contents::ConvertContents(tree, contentsOptions(contentsTitle, contentsName), out, warnings);
        addPage(contentsName, std::move(out.text));
        report.contentsPage = contentsName;
    }

    // The start page leads to the topic the help opens with.
    std::pair<std::string, std::string> start;
    if (const std::optional<std::string> named = SystemText(help, kDefaultTopicCode, true)) {
        std::optional<std::pair<std::string, std::string>> split = SplitTarget(*named);
        if (const CompiledHelpEntry *entry = split ? help.Find(split->first) : nullptr) {
            start.first = std::string(WithoutSlash(entry->name)) + split->second;
            start.second = TopicTable::Read(help).TitleOf(entry->name);
            if (start.second.empty() && hasContents) {
                // Many helps leave the topic table's titles empty; the contents name their topics.
                ContentsName given(help, *entry, split->second);
                SitemapReader(given).Read(*contents);
                if (given.name) start.second = std::move(*given.name);
            }
        }
    }
    {
        StringSink out;
        contents::ContentsOptions options = contentsOptions(title, report.startPage);
        options.startTopic = start;
        contents::ConvertContents(tree, options, out, nullptr);
        addPage(report.startPage, std::move(out.text));
    }

    WriteFiles(help, request.folder, std::move(plan), request.replace, {request.help},
               {"would replace the compiled help file being read; nothing written"});
    return report;
}

}  // namespace quorvel::chm
