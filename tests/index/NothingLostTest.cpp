// Nothing of an index is lost on any page the converter writes: every keyword's text is on the page,
// and every distinct target is the href of a link there, or is named in the warnings as one the page
// cannot link. Checked on every index the tests hold and on the real indexes beside the project, for
// each page in the table below; a new page format joins by adding its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "index/Convert.h"
#include "index/contents/ContentsPage.h"
#include "index/exact/EntryTable.h"
#include "index/exact/IndexRecords.h"
#include "index/files/ByteSink.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"
#include "index/text/CharacterReferences.h"
#include "index/text/Utf8.h"

using namespace quorvel;

namespace {

namespace fs = std::filesystem;

// What a page must keep of an index: its keywords' texts and its targets, as the index writes them.
struct IndexContent {
    std::vector<std::string> keywords;
    std::set<std::string> targets;
};

// The sitemap reader's reading: every object's keyword, its own page and its topics' pages.
class ContentCollector final : public SitemapEntrySink {
public:
    explicit ContentCollector(IndexContent &content) : content_(content) {}
    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) content_.keywords.emplace_back(entry.keyword);
        if (entry.target) content_.targets.emplace(*entry.target);
        for (const SitemapTopic &topic : entry.topics) {
            if (topic.target) content_.targets.emplace(*topic.target);
        }
    }

private:
    IndexContent &content_;
};

IndexContent SitemapContent(std::string_view index) {
    IndexContent content;
    ContentCollector collector(content);
    SitemapReader reader(collector);
    reader.Read(BytesSource(index));
    return content;
}

// The exact reader keeps its own reading of the classic layout, which is what its page must keep: every
// keyword row's text and every topic row's target (a keyword row's line has never carried a link).
IndexContent ExactContent(std::string_view index) {
    IndexContent content;
    for (const EntryRow &row : BuildEntryTable(ReadIndexRecordsFromBytes(index))) {
        if (row.Kind == EntryKind::Keyword || row.Kind == EntryKind::SubKeyword)
            content.keywords.push_back(row.Keyword);
        if ((row.Kind == EntryKind::Topic || row.Kind == EntryKind::SubTopic) && !row.Target.empty())
            content.targets.insert(row.Target);
    }
    return content;
}

class Collected final : public WarningSink {
public:
    void Warn(std::uint64_t, std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
};

// Character references replaced by the characters they stand for (as UTF-8), other bytes as they are.
std::string WithoutReferences(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        out.append(text.substr(0, amp));
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp);
        if (const std::optional<CharacterReference> ref = ReadCharacterReference(text)) {
            AppendUtf8(ref->code, out);
            text.remove_prefix(ref->size);
        } else {
            out += '&';
            text.remove_prefix(1);
        }
    }
    return out;
}

// What a reader of the page meets: the text between its tags (each run of it apart, references read,
// blanks run together) and the targets of its links.
struct PageContent {
    std::set<std::string> texts;
    std::set<std::string> matchKeys;
    std::set<std::string> hrefs;
};

PageContent ReadPage(std::string_view page) {
    PageContent content;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find('<', at);
        const std::string text = html5::CollapseBlanks(WithoutReferences(page.substr(at, open - at)));
        if (!text.empty()) {
            content.texts.insert(text);
            content.matchKeys.insert(html5::MatchKey(text));
        }
        if (open == std::string_view::npos) break;
        const std::size_t close = page.find('>', open);
        const std::string_view tag = page.substr(open, close - open);
        for (std::size_t href = tag.find(" href=\""); href != std::string_view::npos;
             href = tag.find(" href=\"", href + 1)) {
            const std::size_t start = href + 7;
            content.hrefs.insert(WithoutReferences(tag.substr(start, tag.find('"', start) - start)));
        }
        at = close == std::string_view::npos ? page.size() : close + 1;
    }
    return content;
}

// The encoding the web page reads an index in, as it says among the things it passes over.
std::string EncodingOfWebPage(std::string_view index) {
    ConvertOptions options;
    options.format = PageFormat::Html5;
    Collected warnings;
    ConvertBytes(options, index, &warnings);
    constexpr std::string_view kSaid = "text read as ";
    for (const std::string &message : warnings.messages) {
        if (!message.starts_with(kSaid)) continue;
        const std::string name = message.substr(kSaid.size());
        return name.substr(0, name.find(" ("));
    }
    ADD_FAILURE() << "the web page did not say which encoding it read the index in";
    return "utf-8";
}

enum class TextForm {
    Bytes,    // as the index's bytes are: the page keeps them
    Decoded,  // decoded to UTF-8 as the web page decodes it, keywords alike by their match keys
};
enum class LinkForm {
    Bytes,  // each target as the index writes it
    Web,    // as it works on a web server (WebHref), local-only ones named in the warnings instead
};

struct PageRow {
    const char *name;
    IndexContent (*content)(std::string_view index);
    std::function<std::string(std::string_view index, WarningSink &warnings)> write;
    TextForm text;
    LinkForm links;
};

std::string KeywordPage(std::string_view index, WarningSink &warnings, IndexReader reader, PageFormat format,
                        KeywordOrder order) {
    ConvertOptions options;
    options.reader = reader;
    options.format = format;
    options.order = order;
    options.indexPath = "index.hhk";
    return ConvertBytes(options, index, &warnings);
}

std::string ContentsOf(std::string_view index, WarningSink &warnings, bool html5) {
    contents::ContentsOptions options;
    options.html5 = html5;
    options.indexPath = "index.hhc";
    StringSink page;
    contents::ConvertContents(BytesSource(index), options, page, &warnings);
    return page.text;
}

const std::vector<PageRow> &PageRows() {
    static const std::vector<PageRow> rows = {
        {"classic page, exact reader", ExactContent,
         [](std::string_view i, WarningSink &w) {
             return KeywordPage(i, w, IndexReader::Exact, PageFormat::Classic, KeywordOrder::Language);
         },
         TextForm::Bytes, LinkForm::Bytes},
        {"classic page, sitemap reader", SitemapContent,
         [](std::string_view i, WarningSink &w) {
             return KeywordPage(i, w, IndexReader::Sitemap, PageFormat::Classic, KeywordOrder::Language);
         },
         TextForm::Bytes, LinkForm::Bytes},
        {"web page, language order", SitemapContent,
         [](std::string_view i, WarningSink &w) {
             return KeywordPage(i, w, IndexReader::Sitemap, PageFormat::Html5, KeywordOrder::Language);
         },
         TextForm::Decoded, LinkForm::Web},
        {"web page, index order", SitemapContent,
         [](std::string_view i, WarningSink &w) {
             return KeywordPage(i, w, IndexReader::Sitemap, PageFormat::Html5, KeywordOrder::Index);
         },
         TextForm::Decoded, LinkForm::Web},
        {"classic contents page", SitemapContent,
         [](std::string_view i, WarningSink &w) { return ContentsOf(i, w, false); }, TextForm::Bytes,
         LinkForm::Bytes},
        {"web contents page", SitemapContent,
         [](std::string_view i, WarningSink &w) { return ContentsOf(i, w, true); }, TextForm::Decoded,
         LinkForm::Web},
    };
    return rows;
}

// Whatever of index the page of row lost, one line each.
std::vector<std::string> Lost(const PageRow &row, std::string_view index) {
    Collected warnings;
    const std::string page = row.write(index, warnings);
    const PageContent shown = ReadPage(page);
    const IndexContent content = row.content(index);

    std::optional<html5::Codec> codec;
    std::optional<html5::ValueDecoder> decoder;
    if (row.text == TextForm::Decoded) {
        codec.emplace(EncodingOfWebPage(index));
        decoder.emplace(*codec, nullptr);
    }
    const auto readable = [&](std::string_view value) {
        return decoder ? std::string(decoder->Decode(value)) : WithoutReferences(value);
    };

    std::vector<std::string> lost;
    for (const std::string &keyword : content.keywords) {
        const std::string text = html5::CollapseBlanks(readable(keyword));
        if (text.empty() || shown.texts.contains(text)) continue;
        if (row.text == TextForm::Decoded && shown.matchKeys.contains(html5::MatchKey(text))) continue;
        lost.push_back("keyword '" + text + "'");
    }
    std::set<std::string> notLinked;
    for (const std::string &message : warnings.messages) {
        constexpr std::string_view kNotALink = "not a link: ";
        if (message.starts_with(kNotALink)) notLinked.insert(message.substr(kNotALink.size()));
    }
    for (const std::string &target : content.targets) {
        const std::string readableTarget = readable(target);
        if (row.links == LinkForm::Bytes) {
            if (!shown.hrefs.contains(readableTarget)) lost.push_back("target '" + readableTarget + "'");
            continue;
        }
        const std::optional<std::string> href = html5::WebHref(readableTarget);
        if (href && shown.hrefs.contains(*href)) continue;
        if (notLinked.contains(Printable(readableTarget, 200))) continue;
        if (!href && readableTarget.find_first_not_of(" \t\r\n\f") == std::string::npos) continue;
        lost.push_back("target '" + readableTarget + "'");
    }
    return lost;
}

std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every index the tests keep as a file, and the real ones beside the project where they are.
std::vector<fs::path> IndexFiles() {
    std::vector<fs::path> files;
    const auto add = [&files](const fs::path &folder) {
        if (!fs::is_directory(folder)) return;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".hhk" || extension == ".hhc"))
                files.push_back(entry);
        }
    };
    add(fs::path(QUORVEL_SOURCE_DIR) / "tests/fixtures");
    add(fs::path(QUORVEL_SOURCE_DIR) / "fuzz/corpus");
    add(fs::path(QUORVEL_REALWORLD_DIR));
    std::sort(files.begin(), files.end());
    return files;
}

std::string Object(std::initializer_list<std::pair<std::string_view, std::string_view>> params) {
    std::string object = "<LI> <OBJECT type=\"text/sitemap\">";
    for (const auto &[name, value] : params)
        object += "<param name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\">";
    return object + "</OBJECT>\r\n";
}

// Shapes of index that tools write and a page could lose something of: a keyword repeated with a page
// on each copy, in either order, at the top and as a sub-keyword; a copy with topics.
std::vector<std::pair<std::string, std::string>> ShapeIndexes() {
    const std::string head = "<HTML><BODY>\r\n<UL>\r\n";
    const std::string tail = "</UL>\r\n</BODY></HTML>\r\n";
    return {
        {"repeats, each with its page", head + Object({{"Name", "debugger"}, {"Local", "a.html"}}) +
                                            Object({{"Name", "debugger"}, {"Local", "b.html"}}) +
                                            Object({{"Name", "debugger"}, {"Local", "c.html"}}) + tail},
        {"repeats in the other order", head + Object({{"Name", "debugger"}, {"Local", "c.html"}}) +
                                           Object({{"Name", "debugger"}, {"Local", "b.html"}}) +
                                           Object({{"Name", "debugger"}, {"Local", "a.html"}}) + tail},
        {"repeats apart, one with topics",
         head + Object({{"Name", "Operators"}, {"Local", "ops.html#1"}}) +
             Object({{"Name", "other"}, {"Local", "x.html"}}) +
             Object({{"Name", "operators"}, {"Name", "Precedence"}, {"Local", "prec.html"}}) +
             Object({{"Name", "Operators"}, {"Local", "ops.html#2"}}) + tail},
        {"repeated sub-keywords", head + Object({{"Name", "zip"}}) + "<UL>\r\n" +
                                      Object({{"Name", "built-in"}, {"Local", "f.html#zip"}}) +
                                      Object({{"Name", "built-in"}, {"Local", "g.html#zip"}}) + "</UL>\r\n" +
                                      tail},
        {"local-only pages among repeats", head +
                                               Object({{"Name", "setup"}, {"Local", "C:\\help\\setup.htm"}}) +
                                               Object({{"Name", "setup"}, {"Local", "setup.html"}}) + tail},
    };
}

TEST(NothingLost, EveryPageKeepsEveryKeywordAndTargetOfEveryIndexFile) {
    const std::vector<fs::path> files = IndexFiles();
    ASSERT_FALSE(files.empty());
    if (!fs::is_directory(QUORVEL_REALWORLD_DIR))
        std::cout << "note: no real indexes at " << QUORVEL_REALWORLD_DIR << "; fixtures only\n";
    for (const fs::path &file : files) {
        const std::string index = ReadFile(file);
        for (const PageRow &row : PageRows()) {
            const std::vector<std::string> lost = Lost(row, index);
            EXPECT_TRUE(lost.empty()) << row.name << " of " << file.string() << " lost " << lost.size()
                                      << ", the first: " << lost.front();
        }
    }
}

TEST(NothingLost, EveryPageKeepsEveryPageOfRepeatedKeywords) {
    for (const auto &[shape, index] : ShapeIndexes()) {
        for (const PageRow &row : PageRows()) {
            const std::vector<std::string> lost = Lost(row, index);
            EXPECT_TRUE(lost.empty()) << row.name << " of '" << shape << "' lost " << lost.size()
                                      << ", the first: " << lost.front();
        }
    }
}

}  // namespace
