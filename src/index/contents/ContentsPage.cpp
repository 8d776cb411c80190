#include "index/contents/ContentsPage.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "index/html5/EncodingChoice.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"
#include "index/page/PagePiece.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/HtmlEscape.h"
#include "index/text/Utf8.h"

namespace quorvel::contents {

namespace {

constexpr std::string_view kDefaultTitle = "Generated HTML Contents from ";

// Readable from phones to desktops and in dark mode; books open and close with their summary.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fff;--link:#0b57d0;--muted:#6b6b6b}\n"
    "@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#141414;--link:#8ab4f8;--muted:#9a9a9a}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0 auto;max-width:52rem;padding:0 1rem 3rem;color:var(--fg);background:var(--bg);"
    "font:1rem/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;overflow-wrap:anywhere}\n"
    "h1{font-size:1.5rem;line-height:1.25;margin:1.25rem 0 .5rem}\n"
    "a{color:var(--link)}\n"
    ".contents,.contents ul{list-style:none;margin:0;padding:0}\n"
    ".contents ul{padding-left:1.25rem}\n"
    // Past six levels lists stop indenting, so that no depth of nesting can push text off a phone.
    ".contents ul ul ul ul ul ul ul{padding-left:0}\n"
    ".contents li{margin:.2rem 0}\n"
    ".contents summary{cursor:pointer}\n"
    ".contents li:not(:has(details))::before{content:\"\\2022\\00a0\";color:var(--muted)}\n"
    ".site{margin:0 0 1rem;display:flex;flex-wrap:wrap;gap:.25rem 1.25rem}\n"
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
    "0}}\n"
    "@media print{body{max-width:none;padding:0;color:#000;background:#fff}a{color:inherit}}\n";

struct Item {
    std::size_t level = 1;
    std::string text;
    std::optional<std::string> target;
};

// Collects the entries: a contents file is small (a few thousand entries at most), and telling a book
// from a page needs the entry after it.
class Collector final : public SitemapEntrySink {
public:
    explicit Collector(html5::EncodingGuess &guess) : guess_(guess) {}
    void OnEntry(const SitemapEntry &entry) override {
        if (entry.continued) return;
        Item item{entry.level, std::string(entry.keyword), std::nullopt};
        if (entry.target) {
            item.target = std::string(*entry.target);
        } else if (!entry.topics.empty() && entry.topics.front().target) {
            item.target =
                std::string(*entry.topics.front().target);  // a name that came before the entry's own
        }
        if (!IsAscii(item.text)) {
            guess_.Feed(item.text);
            guess_.Feed("\n");
        }
        items.push_back(std::move(item));
    }
    std::vector<Item> items;

private:
    static bool IsAscii(std::string_view text) {
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    html5::EncodingGuess &guess_;
};

// What differs between the two forms: the page's top and bottom, and how text and links are written.
class Form {
public:
    virtual ~Form() = default;
    virtual std::string Top(std::string_view title) = 0;
    virtual std::string Bottom() = 0;
    virtual std::string Text(std::string_view text) = 0;
    // The whole link, or the text alone when the target cannot be a link.
    virtual std::string Link(std::string_view text, const std::optional<std::string> &target) = 0;
    virtual std::string_view LineEnd() = 0;
};

class ClassicForm final : public Form {
public:
    std::string Top(std::string_view title) override {
        std::string top = "<html>\r\n<body>\r\n\r\n<p align=\"center\"><font size=\"5\"><b>";
        top += title;
        return top + "</b></font></p>\r\n\r\n";
    }
    std::string Bottom() override { return "\r\n</body>\r\n</html>\r\n"; }
    std::string Text(std::string_view text) override {
        std::string out;
        AppendPiece(out, AsText(text));
        return out;
    }
    std::string Link(std::string_view text, const std::optional<std::string> &target) override {
        if (!target || target->empty()) return Text(text);
        std::string out = "<a href=\"";
        AppendPiece(out, AsTarget(*target));
        out += "\">";
        AppendPiece(out, AsText(text));
        return out + "</a>";
    }
    std::string_view LineEnd() override { return "\r\n"; }
};

class Html5Form final : public Form {
public:
    Html5Form(std::unique_ptr<html5::Codec> codec, std::optional<std::string> language,
              const ContentsOptions &options)
        : codec_(std::move(codec)),
          decoder_(*codec_, nullptr),
          language_(std::move(language)),
          options_(options) {}

    std::string Top(std::string_view title) override {
        std::string top = "<!DOCTYPE html>\n";
        top += language_ ? "<html lang=\"" + HtmlEscaped(*language_, true) + "\">\n" : "<html>\n";
        top +=
            "<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
        top += title;
        top += "</title>\n<style>\n";
        top += kStyle;
        top += "</style>\n</head>\n";
        top += options_.startTopic ? "<body class=\"start\">\n<h1>" : "<body>\n<h1>";
        top += title;
        top += "</h1>\n";
        if (!options_.siteLinks.empty()) {
            top += "<nav class=\"site\">";
            for (const auto &[href, text] : options_.siteLinks)
                top += "<a href=\"" + HtmlEscaped(href, true) + "\">" + HtmlEscaped(text, false) + "</a>";
            top += "</nav>\n";
        }
        if (options_.startTopic) {
            const auto &[target, topicTitle] = *options_.startTopic;
            top += "<div class=\"columns\">\n<main>\n<p>Start with</p>\n";
            if (target.empty())
                top += "<p>The help names no first topic: choose one from the contents.</p>\n";
            else
                top +=
                    "<p class=\"open\">" + Link(topicTitle.empty() ? target : topicTitle, target) + "</p>\n";
            top += "</main>\n<nav aria-label=\"Contents\">\n";
        }
        return top;
    }
    std::string Bottom() override {
        return options_.startTopic ? "</nav>\n</div>\n</body>\n</html>\n" : "</body>\n</html>\n";
    }
    std::string Text(std::string_view text) override { return HtmlEscaped(decoder_.Decode(text), false); }
    std::string Link(std::string_view text, const std::optional<std::string> &target) override {
        std::optional<std::string> href;
        if (target) {
            std::optional<std::string> fixed;
            if (options_.fixTarget) fixed = options_.fixTarget(*target);
            href = html5::WebHref(std::string(decoder_.Decode(fixed ? *fixed : *target)));
        }
        if (!href) return Text(text);
        const std::string shown = Text(text);
        return "<a href=\"" + HtmlEscaped(*href, true) + "\">" + shown + "</a>";
    }
    std::string_view LineEnd() override { return "\n"; }
    std::size_t Replaced() const { return decoder_.Replaced(); }

private:
    std::unique_ptr<html5::Codec> codec_;
    html5::ValueDecoder decoder_;
    std::optional<std::string> language_;
    const ContentsOptions &options_;
};

void WriteTree(const std::vector<Item> &items, Form &form, ByteSink &out) {
    const std::string_view end = form.LineEnd();
    std::string page = "<ul class=\"contents\">";
    page += end;
    std::size_t depth = 1;  // lists open
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An entry deeper than the next level down is taken as the next level down.
        const std::size_t level = std::min(items[i].level, depth);
        while (depth > level) {
            page += "</ul>";
            page += end;
            page += "</details></li>";
            page += end;
            --depth;
        }
        const bool book = i + 1 < items.size() && items[i + 1].level > level;
        const std::string shown = form.Link(items[i].text, items[i].target);
        if (book) {
            page += "<li><details><summary>" + shown + "</summary>";
            page += end;
            page += "<ul>";
            page += end;
            ++depth;
        } else {
            page += "<li>" + shown + "</li>";
            page += end;
        }
        if (page.size() >= (1 << 16)) out.Write(std::exchange(page, {}));
    }
    for (; depth > 1; --depth) {
        page += "</ul>";
        page += end;
        page += "</details></li>";
        page += end;
    }
    page += "</ul>";
    page += end;
    out.Write(page);
}

std::unique_ptr<html5::Codec> ChooseCodec(const IndexSource &source, const ContentsOptions &options,
                                          html5::EncodingGuess &guess, std::optional<std::string> &language,
                                          WarningSink *warnings) {
    Utf8Check utf8;
    html5::HeaderHints hints;
    source.Read([&](std::string_view chunk) {
        utf8.Feed(chunk);
        if (!hints.Done()) hints.Feed(chunk);
        return true;
    });
    html5::EncodingChoice choice = html5::ChooseEncoding(
        {options.encoding, utf8.Valid(), hints.Charset(), options.helpEncoding, &guess}, warnings);
    if (warnings && !choice.warning.empty()) warnings->Warn(0, choice.warning);
    language = hints.Language();
    if (!language && choice.declaredOrGuessed) language = html5::LanguageOfEncoding(choice.codec->Name());
    return std::move(choice.codec);
}

}  // namespace

void ConvertContents(const IndexSource &source, const ContentsOptions &options, ByteSink &out,
                     WarningSink *warnings) {
    html5::EncodingGuess guess;
    Collector collector(guess);
    SitemapReader(collector, warnings).Read(source);
    if (collector.items.empty() && warnings) warnings->Warn(0, kNoEntriesWarning);

    std::unique_ptr<Form> form;
    std::string title;
    if (options.html5) {
        std::optional<std::string> language;
        std::unique_ptr<html5::Codec> codec = ChooseCodec(source, options, guess, language, warnings);
        auto html5 = std::make_unique<Html5Form>(std::move(codec), language, options);
        const html5::Codec utf8("utf-8");
        html5::ValueDecoder titleDecoder(utf8, nullptr);
        if (options.title.empty()) {
            title = HtmlEscaped(
                std::string(kDefaultTitle) + std::string(titleDecoder.Decode(options.indexPath)), false);
        } else {
            title = HtmlEscaped(titleDecoder.Decode(options.title), false);
        }
        form = std::move(html5);
    } else {
        form = std::make_unique<ClassicForm>();
        std::string raw(options.title);
        if (options.title.empty()) raw = std::string(kDefaultTitle) + std::string(options.indexPath);
        AppendPiece(title, AsText(raw));
    }
    out.Write(form->Top(title));
    WriteTree(collector.items, *form, out);
    out.Write(form->Bottom());
}

}  // namespace quorvel::contents
