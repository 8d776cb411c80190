#include "index/contents/ContentsPage.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "index/html5/EncodingChoice.h"
#include "index/html5/FirstReading.h"
#include "index/html5/PageFrame.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"
#include "index/page/PagePiece.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/Ascii.h"
#include "index/text/HtmlEscape.h"

namespace quorvel::contents {

namespace {

constexpr std::string_view kDefaultTitle = "Generated HTML Contents from ";

// How many links left out a warning lists one by one (with --verbose).
constexpr std::size_t kMostListed = 1000;
// How much of a target a warning shows: enough to recognise it, never a screenful.
constexpr std::size_t kShownTarget = 200;
// The See Also names a first reading keeps in memory: a contents file shows none, so they never matter.
constexpr std::size_t kSeeAlsoBudget = 64 * 1024;

// The tree and the start page's columns, inside the frame every web page shares.
constexpr std::string_view kStyle =
    "\n.contents,.contents ul{list-style:none;margin:0;padding:0}\n"
    ".contents ul{padding-left:1.25rem}\n"
    // Past six levels lists stop indenting, so that no depth of nesting can push text off a phone.
    ".contents ul ul ul ul ul ul ul{padding-left:0}\n"
    ".contents li{margin:.2rem 0}\n"
    ".contents summary{cursor:pointer}\n"
    ".contents li:not(:has(details))::before{content:\"\\2022\\00a0\";color:var(--muted)}\n"
    // The start page: the tree in a column beside the way into the help; one column on a phone, the
    // way in first. No frames: a topic opens as a page of its own, and Back returns here.
    "body.start{max-width:72rem}\n"
    ".columns{display:flex;gap:2rem;align-items:flex-start}\n"
    ".columns>nav{flex:0 1 22rem;min-width:0;order:-1;border-right:1px solid "
    "var(--muted);padding-right:1rem}\n"
    ".columns>main{flex:1 1 0;min-width:0}\n"
    ".columns>main p{margin:0 0 .5rem}\n"
    ".open{font-size:1.25rem}\n"
    "@media "
    "(max-width:40rem){.columns{display:block}.columns>main{margin-bottom:1rem}.columns>nav{border:0;padding:"
    "0}}\n";

struct Link {
    std::string text;
    std::optional<std::string> target;
};

struct Item {
    std::size_t level = 1;
    std::string text;
    std::optional<std::string> target;
    std::vector<Link> more;  // the entry's further names and Locals, each a link of its own
};

// Stops a reading at the first entry: whether there is one is all that is asked.
struct FirstEntryMet {};
class FirstEntry final : public SitemapEntrySink {
public:
    void OnEntry(const SitemapEntry &) override { throw FirstEntryMet(); }
};

// What differs between the two forms: the page's top and bottom, and how text and links are written.
class Form {
public:
    virtual ~Form() = default;
    virtual std::string Top() = 0;
    virtual std::string Bottom() = 0;
    // The entry's text as shown (decoded for the web), and a target as a link takes it.
    virtual std::string Shown(std::string_view text) = 0;
    // The whole link (text as Shown gives it), or the text alone when the target cannot be a link.
    virtual std::string Link(std::string_view shown, const std::optional<std::string> &target) = 0;
    virtual std::string_view LineEnd() = 0;
    // Between an entry's own link and its further ones.
    virtual std::string_view Separator() = 0;
    virtual const html5::TopicTitleLookup &Titles() const = 0;

    // A book's summary: the whole entry, or (where a link inside the summary would be a control inside
    // a control) its name, its links then coming first in its list.
    virtual std::string Summary(const Item &item) = 0;
    virtual bool LinksInSummary() const = 0;

    // The entry's name as shown; a nameless one is named by its page's title, else its page.
    std::string Name(const Item &item) {
        std::string text = Shown(item.text);
        const std::string target = item.target ? Shown(*item.target) : std::string();
        if (text.empty() && !target.empty())
            text = html5::LabelTopics({}, false, {{{}, target}}, Titles())[0];
        return text;
    }

    // An entry with all its links, named as the keyword page names a keyword's topics: further ones
    // told apart from the entry and from each other.
    std::string Entry(const Item &item) {
        const std::string text = Name(item);
        std::string line = Link(text, item.target);
        if (item.more.empty()) return line;
        std::vector<std::string> titles, targets;
        for (const contents::Link &link : item.more) {
            titles.push_back(Shown(link.text));
            targets.push_back(link.target ? Shown(*link.target) : std::string());
        }
        std::vector<html5::TopicToLabel> topics;
        for (std::size_t i = 0; i < titles.size(); ++i) topics.push_back({titles[i], targets[i]});
        const std::vector<std::string> labels =
            html5::LabelTopics(text, item.target.has_value(), topics, Titles());
        for (std::size_t i = 0; i < labels.size(); ++i)
            line.append(Separator()).append(Link(labels[i], item.more[i].target));
        return line;
    }
};

class ClassicForm final : public Form {
public:
    explicit ClassicForm(std::string title) : title_(std::move(title)) {}
    std::string Top() override {
        return "<html>\r\n<body>\r\n\r\n<p align=\"center\"><font size=\"5\"><b>" + title_ +
               "</b></font></p>\r\n\r\n";
    }
    std::string Bottom() override { return "\r\n</body>\r\n</html>\r\n"; }
    std::string Shown(std::string_view text) override { return std::string(text); }
    std::string Link(std::string_view shown, const std::optional<std::string> &target) override {
        std::string out;
        if (!target || target->empty()) {
            AppendPiece(out, AsText(shown));
            return out;
        }
        out = "<a href=\"";
        AppendPiece(out, AsTarget(*target));
        out += "\">";
        AppendPiece(out, AsText(shown));
        return out + "</a>";
    }
    std::string_view LineEnd() override { return "\r\n"; }
    std::string_view Separator() override { return " &middot; "; }
    std::string Summary(const Item &item) override { return Entry(item); }
    bool LinksInSummary() const override { return true; }
    const html5::TopicTitleLookup &Titles() const override { return noTitles_; }

private:
    std::string title_;
    html5::TopicTitleLookup noTitles_;
};

class Html5Form final : public Form {
public:
    Html5Form(std::unique_ptr<html5::Codec> codec, html5::PageFrame frame, const ContentsOptions &options)
        : codec_(std::move(codec)),
          decoder_(*codec_, nullptr),
          frame_(std::move(frame)),
          options_(options),
          ownHelpFile_(EndsWithChm(options.indexPath) ? options.indexPath : std::string_view()) {}

    std::string Top() override {
        std::string top = html5::FrameTop(frame_);
        if (!options_.startTopic) return top + "<main>\n";
        const auto &[target, topicTitle] = *options_.startTopic;
        top += "<div class=\"columns\">\n<main>\n<p>Start with</p>\n";
        if (target.empty())
            top += "<p>The help names no first topic: choose one from the contents.</p>\n";
        else
            top += "<p class=\"open\">" + Link(Shown(topicTitle.empty() ? target : topicTitle), target) +
                   "</p>\n";
        return top + "</main>\n<nav aria-label=\"Contents\">\n";
    }
    std::string Bottom() override {
        return (options_.startTopic ? "</nav>\n</div>\n" : "</main>\n") + html5::FrameBottom(frame_);
    }
    std::string Shown(std::string_view text) override { return std::string(decoder_.Decode(text)); }
    std::string Link(std::string_view shown, const std::optional<std::string> &target) override {
        std::optional<std::string> href;
        if (target) {
            if (html5::OnlyWorksLocally(Shown(*target), ownHelpFile_)) {
                if (localOnly_.size() < kMostListed) localOnly_.push_back(Shown(*target));
                ++localOnlyCount_;
            } else {
                std::optional<std::string> fixed;
                if (options_.fixTarget) fixed = options_.fixTarget(*target);
                href = html5::WebHref(Shown(fixed ? *fixed : *target));
            }
        }
        const std::string text = HtmlEscaped(shown, false);
        if (!href) return text;
        return "<a href=\"" + HtmlEscaped(*href, true) + "\">" + text + "</a>";
    }
    std::string_view LineEnd() override { return "\n"; }
    std::string_view Separator() override { return " \xC2\xB7 "; }
    std::string Summary(const Item &item) override { return HtmlEscaped(Name(item), false); }
    bool LinksInSummary() const override { return false; }
    const html5::TopicTitleLookup &Titles() const override { return options_.topicTitles; }

    std::size_t Replaced() const { return decoder_.Replaced(); }
    const std::vector<std::string> &LocalOnly() const { return localOnly_; }
    std::size_t LocalOnlyCount() const { return localOnlyCount_; }

private:
    static bool EndsWithChm(std::string_view path) {
        return path.size() >= 4 && EqualsIgnoringAsciiCase(path.substr(path.size() - 4), ".chm");
    }

    std::unique_ptr<html5::Codec> codec_;
    html5::ValueDecoder decoder_;
    html5::PageFrame frame_;
    const ContentsOptions &options_;
    std::string_view ownHelpFile_;
    std::vector<std::string> localOnly_;
    std::size_t localOnlyCount_ = 0;
};

// Writes the tree as the entries come, each once the next tells whether it opens a book: only the entry
// being read is held, whatever the size of the contents.
class TreeWriter final : public SitemapEntrySink {
public:
    TreeWriter(Form &form, ByteSink &out) : form_(form), out_(out), end_(form.LineEnd()) {
        page_.append("<ul class=\"contents\">").append(end_);
    }

    void OnEntry(const SitemapEntry &entry) override {
        std::span<const SitemapTopic> topics = entry.topics;
        if (!entry.continued) {
            if (pending_) Write(entry.level);
            item_ = Item{entry.level, std::string(entry.keyword), std::nullopt, {}};
            if (entry.target) {
                item_.target = std::string(*entry.target);
            } else if (!topics.empty() && topics.front().target) {
                // A Local that came before the entry's own name.
                item_.target = std::string(*topics.front().target);
                topics = topics.subspan(1);
            }
            pending_ = true;
            ++entries_;
        }
        if (!pending_) return;
        // A name without a Local leads nowhere: nothing to keep of it but words.
        for (const SitemapTopic &topic : topics) {
            if (topic.target) item_.more.push_back({std::string(topic.title), std::string(*topic.target)});
        }
    }

    // Writes the last entry and closes what is open.
    void Finish() {
        if (pending_) Write(0);
        pending_ = false;
        for (; depth_ > 1; --depth_) CloseBook();
        page_.append("</ul>").append(end_);
        out_.Write(std::exchange(page_, {}));
    }

    std::size_t Entries() const { return entries_; }

private:
    // The pending entry, before one at nextLevel (0 for none).
    void Write(std::size_t nextLevel) {
        // An entry deeper than the next level down is taken as the next level down.
        const std::size_t level = std::min(item_.level, depth_);
        while (depth_ > level) {
            CloseBook();
            --depth_;
        }
        if (nextLevel > level) {
            page_.append("<li><details><summary>")
                .append(form_.Summary(item_))
                .append("</summary>")
                .append(end_);
            page_.append("<ul>").append(end_);
            if (!form_.LinksInSummary() && (item_.target || !item_.more.empty()))
                page_.append("<li>").append(form_.Entry(item_)).append("</li>").append(end_);
            ++depth_;
        } else {
            page_.append("<li>").append(form_.Entry(item_)).append("</li>").append(end_);
        }
        if (page_.size() >= (1 << 16)) out_.Write(std::exchange(page_, {}));
    }

    void CloseBook() { page_.append("</ul>").append(end_).append("</details></li>").append(end_); }

    Form &form_;
    ByteSink &out_;
    const std::string_view end_;
    std::string page_;
    std::size_t depth_ = 1;  // lists open
    Item item_;
    bool pending_ = false;
    std::size_t entries_ = 0;
};

// The encoding and language of the page from what the first reading learnt, as the keyword page takes them.
std::unique_ptr<html5::Codec> ChooseCodec(html5::FirstReading &first, const ContentsOptions &options,
                                          std::optional<std::string> &language, WarningSink *warnings) {
    html5::EncodingChoice choice =
        html5::ChooseEncoding({options.encoding, first.utf8Check.Valid(), first.hints.Charset(),
                               options.helpEncoding, &first.guess},
                              warnings);
    if (warnings && !choice.warning.empty()) warnings->Warn(0, choice.warning);
    // The language given, else the file's own word, else its help's, else its code page's.
    language = options.language;
    if (!language) language = first.hints.Language();
    if (!language) language = options.helpLanguage;
    if (!language && choice.declaredOrGuessed) language = html5::LanguageOfEncoding(choice.codec->Name());
    return std::move(choice.codec);
}

void ReportLocalOnly(const Html5Form &form, WarningSink &warnings) {
    const std::size_t count = form.LocalOnlyCount();
    if (count == 0) return;
    warnings.Warn(0, std::to_string(count) + (count == 1 ? " link leads" : " links lead") +
                         " to files only the contents' own computer has (a drive or network path, "
                         "file:, another compiled help file), shown without a link" +
                         (warnings.WantsPassedOver() ? "" : " (--verbose lists them)"));
    if (!warnings.WantsPassedOver()) return;
    for (const std::string &target : form.LocalOnly())
        warnings.Warn(0, "not a link: " + Printable(target, kShownTarget));
}

}  // namespace

bool HoldsEntries(const IndexSource &source) {
    FirstEntry sink;
    try {
        SitemapReader(sink).Read(source);
    } catch (const FirstEntryMet &) {
        return true;
    }
    return false;
}

void ConvertContents(const IndexSource &source, const ContentsOptions &options, ByteSink &out,
                     WarningSink *warnings) {
    // The tree, written as it is read, in the form's words; the reading tells what it lost.
    const auto writeTree = [&](Form &form, std::vector<UnclosedAt> recoveries) {
        out.Write(form.Top());
        TreeWriter tree(form, out);
        SitemapReader(tree, warnings).Read(source, std::move(recoveries));
        tree.Finish();
        out.Write(form.Bottom());
        if (tree.Entries() == 0 && warnings) warnings->Warn(0, kNoEntriesWarning);
    };

    if (!options.html5) {
        std::string title;
        std::string raw(options.title);
        if (options.title.empty()) raw = std::string(kDefaultTitle) + std::string(options.indexPath);
        AppendPiece(title, AsText(raw));
        ClassicForm form(std::move(title));
        writeTree(form, {});
        return;
    }

    // The keyword page's first reading, for the encoding the page needs before its first byte: the
    // bytes alone where they settle it, else the entries' text too.
    html5::FirstReadingResult first = html5::ReadFirst(source, options.encoding.has_value(), kSeeAlsoBudget,
                                                       SitemapTokenizer::kValueBudget);
    html5::PageFrame frame;
    std::unique_ptr<html5::Codec> codec = ChooseCodec(*first.reading, options, frame.language, warnings);
    const html5::Codec utf8("utf-8");
    html5::ValueDecoder titleDecoder(utf8, nullptr);
    frame.title = options.title.empty()
                      ? std::string(kDefaultTitle) + std::string(titleDecoder.Decode(options.indexPath))
                      : std::string(titleDecoder.Decode(options.title));
    frame.styles = {kStyle};
    frame.siteLinks = options.siteLinks;
    if (options.startTopic) frame.bodyClass = "start";
    Html5Form form(std::move(codec), std::move(frame), options);
    writeTree(form, std::move(first.recoveries));
    if (warnings) ReportLocalOnly(form, *warnings);
}

}  // namespace quorvel::contents
