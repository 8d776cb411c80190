#include "index/html5/Html5Page.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "index/html5/HeaderHints.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"
#include "index/page/ClassicPage.h"
#include "index/source/IndexSource.h"

namespace quorvel::html5 {

namespace {

constexpr std::string_view kFallbackEncoding = "windows-1252";

// Readable from 320 px phones to desktops, in dark mode and on paper; long names wrap, never widen.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fff;--link:#0b57d0;--muted:#6b6b6b;--line:#d0d0d0}\n"
    "@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#141414;--link:#8ab4f8;--muted:#9a9a9a;"
    "--line:#3a3a3a}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0 auto;max-width:52rem;padding:0 1rem 3rem;color:var(--fg);background:var(--bg);"
    "font:1rem/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;overflow-wrap:anywhere}\n"
    "h1{font-size:1.5rem;line-height:1.25;margin:1.25rem 0 .5rem}\n"
    "a{color:var(--link)}\n"
    "nav ul{display:flex;flex-wrap:wrap;gap:.25rem;list-style:none;margin:0 0 1rem;padding:.5rem 0;"
    "border-bottom:1px solid var(--line)}\n"
    "nav a,nav span{display:inline-block;min-width:2rem;padding:.25rem .4rem;text-align:center}\n"
    "nav span{color:var(--muted)}\n"
    ".index,.index ul{list-style:none;margin:0;padding:0}\n"
    ".index ul{padding-left:1.25rem}\n"
    // Past six levels lists stop indenting, so that no depth of nesting can push text off a phone.
    ".index ul ul ul ul ul ul ul{padding-left:0}\n"
    ".index li{margin:.2rem 0}\n"
    ".index>li{margin-top:.6rem}\n"
    ".index>li>.k,.index>li>a.k{font-weight:600}\n"
    ".topics li::before{content:\"\\2192\\00a0\";color:var(--muted)}\n"
    ".see{margin:.2rem 0 .2rem 1.25rem;font-style:italic}\n"
    ":target{outline:2px solid var(--link);outline-offset:2px}\n"
    "@media print{nav{display:none}body{max-width:none;padding:0;color:#000;background:#fff}"
    "a{color:inherit;text-decoration:none}li{break-inside:avoid}}\n";

// Writes the page in large blocks.
class Output {
public:
    explicit Output(ByteSink &sink) : sink_(sink) { buffer_.reserve(kBlock + 4096); }
    void operator()(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= kBlock) Flush();
    }
    // Text with & < > as references; in an attribute '"' too.
    void Escaped(std::string_view text, bool attribute = false) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char *reference = c == '&'                  ? "&amp;"
                                    : c == '<'                ? "&lt;"
                                    : c == '>'                ? "&gt;"
                                    : (attribute && c == '"') ? "&quot;"
                                                              : nullptr;
            if (!reference) continue;
            buffer_.append(text.substr(start, i - start));
            buffer_.append(reference);
            start = i + 1;
        }
        buffer_.append(text.substr(start));
        if (buffer_.size() >= kBlock) Flush();
    }
    void Flush() {
        if (!buffer_.empty()) sink_.Write(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    ByteSink &sink_;
    std::string buffer_;
};

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A link to the element with id; non-ASCII percent-encoded, which browsers decode to find it.
std::string FragmentHref(std::string_view id) {
    std::string fragment(1, '#');
    fragment.append(id);
    std::optional<std::string> href = WebHref(fragment);
    return href ? std::move(*href) : fragment;
}

// What the first reading learns under one guess at the encoding of the index's bytes.
struct Findings {
    struct Named {
        std::string key;
        std::string text;
    };
    struct Group {
        std::string label;
        Named first;  // its first top-level keyword
    };
    std::vector<Group> groups;
    std::unordered_set<std::string> groupLabels;
    std::vector<Named> seeAlso;
    std::unordered_set<std::string> seeAlsoKeys;
    FingerprintSet keys;  // keywords whose bytes are not all ASCII

    void AddKeyword(std::string_view text, const std::string &key, bool topLevel, bool asciiBytes) {
        if (!asciiBytes) keys.Insert(Fingerprint(key));
        if (!topLevel) return;
        std::string label = LetterGroup(text);
        if (groupLabels.insert(label).second) groups.push_back({std::move(label), {key, std::string(text)}});
    }
    void AddSeeAlso(std::string_view text) {
        std::string key = MatchKey(text);
        if (seeAlsoKeys.insert(key).second) seeAlso.push_back({std::move(key), std::string(text)});
    }
};

// One guess at how the index's bytes read.
struct Reading {
    Reading(std::unique_ptr<Codec> ownRaw, const Codec *entityBytes)
        : own(std::move(ownRaw)), raw(own.get()), decoder(*raw, entityBytes) {}
    Reading(const Codec &sharedRaw, const Codec *entityBytes)
        : raw(&sharedRaw), decoder(sharedRaw, entityBytes) {}

    std::unique_ptr<Codec> own;
    const Codec *raw;
    ValueDecoder decoder;
    Findings findings;
};

// The encodings in play and how the choice among them was made.
struct Encodings {
    std::unique_ptr<Codec> given;  // --encoding
    std::unique_ptr<Codec> utf8 = std::make_unique<Codec>("utf-8");
    const Codec *entityBytes() const { return given && !given->IsUtf8() ? given.get() : nullptr; }
};

class FirstReading final : public SitemapEntrySink {
public:
    FirstReading(const Encodings &encodings, WarningSink *warnings)
        : encodings_(encodings), warnings_(warnings), utf8_(*encodings.utf8, encodings.entityBytes()) {}

    void FeedRaw(std::string_view bytes) {
        if (!hints.Done()) hints.Feed(bytes);
        utf8Check.Feed(bytes);
    }

    void OnEntry(const SitemapEntry &entry) override {
        if (!other_) StartOtherReading();
        if (!entry.continued) {
            const bool ascii = IsAscii(entry.keyword);
            const bool topLevel = entry.level <= 1;
            if (ascii) {
                // Read alike under either guess.
                const std::string_view text = utf8_.decoder.Decode(entry.keyword);
                const std::string key = MatchKey(text);
                asciiKeys.Insert(Fingerprint(key));
                utf8_.findings.AddKeyword(text, key, topLevel, true);
                other_->findings.AddKeyword(text, key, topLevel, true);
            } else {
                for (Reading *reading : {&utf8_, other_.get()}) {
                    const std::string_view text = reading->decoder.Decode(entry.keyword);
                    reading->findings.AddKeyword(text, MatchKey(text), topLevel, false);
                }
            }
        }
        for (const std::string_view name : entry.seeAlso) {
            for (Reading *reading : {&utf8_, other_.get()})
                reading->findings.AddSeeAlso(reading->decoder.Decode(name));
        }
    }

    // The reading that holds, once the whole index has been through.
    Reading &Chosen() {
        if (!other_) StartOtherReading();
        return utf8Check.Valid() ? utf8_ : *other_;
    }
    std::string Said() const { return said_; }
    bool Utf8() const { return utf8Check.Valid(); }
    const Codec &OtherCodec() const { return *other_->raw; }

    HeaderHints hints;
    Utf8Check utf8Check;
    FingerprintSet asciiKeys;  // keywords whose bytes are all ASCII

private:
    // The guess for an index that is not UTF-8; the header has been read by now, as entries follow it.
    void StartOtherReading() {
        const Codec *entityBytes = encodings_.entityBytes();
        if (encodings_.given) {
            other_ = std::make_unique<Reading>(*encodings_.given, entityBytes);
            said_ = "from --encoding";
            return;
        }
        if (const auto &declared = hints.Charset()) {
            try {
                other_ = std::make_unique<Reading>(std::make_unique<Codec>(*declared), entityBytes);
                said_ = "as the index declares";
                return;
            } catch (const UnknownEncodingError &) {
                if (warnings_) {
                    warnings_->Warn(0, "the index declares the unknown charset '" + Printable(*declared, 40) +
                                           "'; reading it as " + std::string(kFallbackEncoding));
                }
            }
        }
        other_ = std::make_unique<Reading>(std::make_unique<Codec>(kFallbackEncoding), entityBytes);
        said_ = "as none is declared";
    }

    const Encodings &encodings_;
    WarningSink *warnings_;
    Reading utf8_;
    std::unique_ptr<Reading> other_;
    std::string said_;
};

struct Anchor {
    std::string id;
    bool topLevelOnly = false;
    bool placed = false;
};

struct LetterLink {
    std::string label;
    std::string id;  // empty: no keyword under this letter
};

// The letter bar: A to Z whenever any Latin letter occurs (absent ones shown unlinked), then digits,
// symbols, and the letters of other scripts in the order they first occur.
std::vector<LetterLink> LetterBar(const std::vector<Findings::Group> &groups,
                                  const std::map<std::string, Anchor, std::less<>> &anchors) {
    std::vector<LetterLink> bar;
    const auto idOf = [&](const std::string &label) -> std::string {
        for (const Findings::Group &group : groups) {
            if (group.label == label) return anchors.find(group.first.key)->second.id;
        }
        return {};
    };
    const bool latin = std::any_of(groups.begin(), groups.end(), [](const Findings::Group &group) {
        return group.label.size() == 1 && group.label[0] >= 'A' && group.label[0] <= 'Z';
    });
    if (latin) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string label(1, letter);
            bar.push_back({label, idOf(label)});
        }
    }
    for (const std::string_view label : {kDigitsGroup, kSymbolsGroup}) {
        const std::string id = idOf(std::string(label));
        if (!id.empty()) bar.push_back({std::string(label), id});
    }
    for (const Findings::Group &group : groups) {
        const bool shown =
            std::any_of(bar.begin(), bar.end(), [&](const LetterLink &l) { return l.label == group.label; });
        if (!shown) bar.push_back({group.label, anchors.find(group.first.key)->second.id});
    }
    return bar;
}

class PageBody final : public SitemapEntrySink {
public:
    PageBody(Output &out, ValueDecoder &decoder, IdAllocator &ids,
             std::map<std::string, Anchor, std::less<>> &anchors)
        : out_(out), decoder_(decoder), ids_(ids), anchors_(anchors) {}

    void OnEntry(const SitemapEntry &entry) override {
        bool keywordTakesTopic = false;
        if (!entry.continued) keywordTakesTopic = OpenKeyword(entry);
        for (const SitemapTopic &topic : entry.topics) {
            if (keywordTakesTopic) break;
            if (!topicsOpen_) out_("<ul class=\"topics\">\n");
            topicsOpen_ = true;
            out_("<li>");
            std::optional<std::string> href;
            if (topic.target) href = WebHref(decoder_.Decode(*topic.target));
            const std::string title(ReadableTitle(decoder_.Decode(topic.title)));
            Link(href, title, {});
            out_("</li>\n");
        }
        if (!entry.seeAlso.empty()) {
            CloseTopics();
            out_("<p class=\"see\">See also: ");
            bool first = true;
            for (const std::string_view name : entry.seeAlso) {
                if (!first) out_(", ");
                first = false;
                const std::string text(decoder_.Decode(name));
                const auto anchor = anchors_.find(MatchKey(text));
                if (anchor != anchors_.end()) {
                    out_("<a href=\"");
                    out_.Escaped(FragmentHref(anchor->second.id), true);
                    out_("\">");
                    out_.Escaped(text);
                    out_("</a>");
                } else {
                    out_.Escaped(text);
                }
            }
            out_("</p>\n");
        }
    }

    void Finish() {
        CloseTopics();
        while (depth_ > 0) CloseItem();
        if (opened_)
            out_("</ul>\n");
        else
            out_("<p>This index has no entries.</p>\n");
    }

    std::size_t Keywords() const { return keywords_; }

private:
    // Returns true when the keyword's one topic became the keyword's link.
    bool OpenKeyword(const SitemapEntry &entry) {
        ++keywords_;
        if (!opened_) out_("<ul class=\"index\">\n");
        opened_ = true;
        const std::size_t level = std::clamp<std::size_t>(entry.level, 1, depth_ + 1);
        CloseTopics();
        while (depth_ >= level) CloseItem();
        if (depth_ > 0 && !subList_[depth_ - 1]) {
            out_("<ul>\n");
            subList_[depth_ - 1] = true;
        }

        const std::string text(decoder_.Decode(entry.keyword));
        std::string id;
        const std::string key = MatchKey(text);
        if (!anchors_.empty()) {
            const auto anchor = anchors_.find(key);
            if (anchor != anchors_.end() && !anchor->second.placed &&
                (!anchor->second.topLevelOnly || level == 1)) {
                anchor->second.placed = true;
                id = anchor->second.id;
            }
        }
        if (id.empty()) id = ids_.Allocate(Slug(text));

        std::optional<std::string> href;
        bool takesTopic = false;
        if (entry.target) {
            href = WebHref(decoder_.Decode(*entry.target));
        } else if (entry.topics.size() == 1 && entry.topics[0].target) {
            // A keyword whose one topic bears its own name reads best as that link.
            const SitemapTopic &topic = entry.topics[0];
            if (MatchKey(decoder_.Decode(topic.title)) == key) {
                href = WebHref(decoder_.Decode(*topic.target));
                takesTopic = true;
            }
        }
        out_("<li id=\"");
        out_.Escaped(id, true);
        out_("\">");
        Link(href, text, "k");
        out_("\n");
        if (depth_ < subList_.size()) subList_[depth_] = false;
        ++depth_;
        return takesTopic;
    }

    void Link(const std::optional<std::string> &href, std::string_view text, std::string_view cls) {
        if (href) {
            out_("<a");
            if (!cls.empty()) {
                out_(" class=\"");
                out_(cls);
                out_("\"");
            }
            out_(" href=\"");
            out_.Escaped(*href, true);
            out_("\">");
            out_.Escaped(text);
            out_("</a>");
        } else if (!cls.empty()) {
            out_("<span class=\"");
            out_(cls);
            out_("\">");
            out_.Escaped(text);
            out_("</span>");
        } else {
            out_.Escaped(text);
        }
    }

    void CloseTopics() {
        if (topicsOpen_) out_("</ul>\n");
        topicsOpen_ = false;
    }

    void CloseItem() {
        --depth_;
        if (depth_ < subList_.size() && subList_[depth_]) out_("</ul>\n");
        out_("</li>\n");
    }

    Output &out_;
    ValueDecoder &decoder_;
    IdAllocator &ids_;
    std::map<std::string, Anchor, std::less<>> &anchors_;
    bool opened_ = false;
    bool topicsOpen_ = false;
    std::size_t depth_ = 0;  // keywords open around the next one; the reader keeps it to kDeepestLevel
    std::array<bool, kDeepestLevel + 1> subList_{};  // whether keyword at each depth has a sub-list open
    std::size_t keywords_ = 0;
};

std::string PageTitle(const Html5Options &options) {
    std::string title;
    if (options.title.empty()) {
        const Codec utf8("utf-8");
        title = "Generated HTML Index from ";
        utf8.Append(options.indexPath, title);
        ReplaceUnshowable(title);
    } else {
        const Codec utf8("utf-8");
        ValueDecoder decoder(utf8, nullptr);
        title = decoder.Decode(options.title);
    }
    return title;
}

void WriteHead(Output &out, const std::string &title, const std::optional<std::string> &language,
               const std::vector<LetterLink> &bar) {
    out("<!DOCTYPE html>\n");
    if (language) {
        out("<html lang=\"");
        out.Escaped(*language, true);
        out("\">\n");
    } else {
        out("<html>\n");
    }
    out("<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n");
    out("<title>");
    out.Escaped(title);
    out("</title>\n<style>\n");
    out(kStyle);
    out("</style>\n</head>\n<body>\n<header>\n<h1>");
    out.Escaped(title);
    out("</h1>\n");
    if (!bar.empty()) {
        out("<nav aria-label=\"Letters\">\n<ul>\n");
        for (const LetterLink &letter : bar) {
            const bool symbols = letter.label == kSymbolsGroup;
            if (letter.id.empty()) {
                out("<li><span>");
                out.Escaped(letter.label);
                out("</span></li>\n");
                continue;
            }
            out("<li><a href=\"");
            out.Escaped(FragmentHref(letter.id), true);
            out(symbols ? "\" aria-label=\"Symbols\">" : "\">");
            out.Escaped(letter.label);
            out("</a></li>\n");
        }
        out("</ul>\n</nav>\n");
    }
    out("</header>\n<main>\n");
}

}  // namespace

void ConvertSitemapHtml5(const IndexSource &source, const Html5Options &options, ByteSink &sink,
                         WarningSink *warnings) {
    Encodings encodings;
    if (options.encoding) encodings.given = std::make_unique<Codec>(*options.encoding);

    // First reading: encoding, letters, cross-references.
    FirstReading first(encodings, warnings);
    {
        TappedSource tapped(source, [&first](std::string_view chunk) { first.FeedRaw(chunk); });
        SitemapReader(first).Read(tapped);
    }
    // The reader may read again from a point of recovery; the check must have seen each byte once. A
    // second reading of the same bytes can only make the check stricter, never let invalid bytes pass.
    Reading &reading = first.Chosen();
    if (warnings && warnings->WantsPassedOver()) {
        warnings->Warn(0, first.Utf8()
                              ? std::string("text read as UTF-8")
                              : "text read as " + first.OtherCodec().Name() + " (" + first.Said() + ")");
    }

    Findings &findings = reading.findings;
    std::map<std::string, Anchor, std::less<>> anchors;
    IdAllocator ids;
    for (const Findings::Group &group : findings.groups) {
        if (anchors.contains(group.first.key)) continue;
        anchors.emplace(group.first.key, Anchor{ids.Allocate(Slug(group.first.text)), true});
    }
    for (const Findings::Named &name : findings.seeAlso) {
        const std::uint64_t print = Fingerprint(name.key);
        if (anchors.contains(name.key) || !(first.asciiKeys.Contains(print) || findings.keys.Contains(print)))
            continue;
        anchors.emplace(name.key, Anchor{ids.Allocate(Slug(name.text)), false});
    }
    const std::vector<LetterLink> bar = LetterBar(findings.groups, anchors);
    first.asciiKeys.Clear();
    findings.keys.Clear();

    // Second reading: the page.
    Output out(sink);
    const std::string title = PageTitle(options);
    WriteHead(out, title, first.hints.Language(), bar);
    ValueDecoder decoder(*reading.raw, encodings.entityBytes());
    PageBody body(out, decoder, ids, anchors);
    {
        SitemapReader reader(body, warnings);
        reader.Read(source);
    }
    body.Finish();
    out("</main>\n</body>\n</html>\n");
    out.Flush();

    if (!warnings) return;
    if (decoder.Replaced() != 0) {
        const std::string encoding = first.Utf8() ? "UTF-8" : first.OtherCodec().Name();
        warnings->Warn(0, std::to_string(decoder.Replaced()) + " bytes or characters could not be shown as " +
                              encoding + " text; they appear as U+FFFD");
    }
    if (body.Keywords() == 0) warnings->Warn(0, kNoEntriesWarning);
}

}  // namespace quorvel::html5
