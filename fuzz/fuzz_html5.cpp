// libFuzzer target for the web page (--format=html5): any bytes must give a page in valid UTF-8 made
// only of the page's own elements, with unique ids, no link with a script scheme, and only its own
// style and script inside <style> and <script>; the same page whether the bytes are scanned by vectors
// or one at a time; and never a crash (ASan and UBSan watch the rest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "PageCheck.h"
#include "index/Convert.h"
#include "index/html5/PageAssets.h"
#include "index/html5/PageFrame.h"
#include "index/text/Utf8.h"

namespace {

void Check(bool ok, const char *what) {
    fuzzcheck::Check(ok, "fuzz_html5", what);
}

// Undoes the four escapes so that an href is judged by the text it stands for. The ampersand must
// come last: &amp;lt; has to end as the literal text &lt;, and decoding &amp; first would let the
// next pass turn it into a bracket. Stepping past each replacement keeps its output from being
// matched again.
std::string Unescaped(std::string_view text) {
    std::string out(text);
    for (const auto &[from, to] : {std::pair<std::string_view, std::string_view>{"&quot;", "\""},
                                   {"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&amp;", "&"}}) {
        for (std::size_t at = 0; (at = out.find(from, at)) != std::string::npos; at += to.size())
            out.replace(at, from.size(), to);
    }
    return out;
}

// Walks the markup from one '<' to the next without a real parser, which relies on text and
// attribute values holding neither bracket raw. An img that slipped in unescaped from the index or
// its path would therefore fail the element check.
void CheckPage(std::string_view page) {
    quorvel::Utf8Check utf8;
    utf8.Feed(page);
    Check(utf8.Valid(), "page is not valid UTF-8");

    static const std::set<std::string, std::less<>> kElements = {
        "!DOCTYPE", "html", "head", "meta", "title", "style", "body",    "header", "h1",   "div",   "input",
        "nav",      "ul",   "li",   "a",    "main",  "p",     "section", "h2",     "span", "script"};
    std::set<std::string, std::less<>> ids;
    int scripts = 0;
    for (std::size_t at = 0; (at = page.find('<', at)) != std::string_view::npos;) {
        std::size_t name = at + 1;
        // A closing tag is looked up by its bare name, so /div passes wherever div does.
        if (name < page.size() && page[name] == '/') ++name;
        std::size_t end = name;
        while (end < page.size() && page[end] != ' ' && page[end] != '>') ++end;
        const std::string_view element = page.substr(name, end - name);
        Check(kElements.contains(element), "an element the page does not write");
        const std::size_t close = page.find('>', at);
        Check(close != std::string_view::npos, "unclosed tag");
        const std::string_view tag = page.substr(at, close - at);
        // The leading space keeps attributes that only end in id, such as data-id, from matching.
        // The ids set outlives the tag, so a repeat anywhere on the page fails.
        for (std::size_t id = 0; (id = tag.find(" id=\"", id)) != std::string_view::npos; ++id) {
            const std::size_t start = id + 5;
            const std::string value(tag.substr(start, tag.find('"', start) - start));
            Check(ids.insert(value).second, "an id used twice");
        }
        for (std::size_t href = 0; (href = tag.find(" href=\"", href)) != std::string_view::npos; ++href) {
            const std::size_t start = href + 7;
            const std::string value = Unescaped(tag.substr(start, tag.find('"', start) - start));
            Check(!fuzzcheck::StartsWithScriptSchemePlainly(value), "a link with a script scheme");
        }
        // Script and style bodies may hold '<' as plain text, so the body is compared with the
        // known asset and skipped whole; the scan resumes right behind it. Reading page[at + 1] is
        // in range because a '>' was found after at.
        if (page[at + 1] != '/' && (element == "style" || element == "script")) {
            const std::string_view body = page.substr(close + 1);
            std::string_view own = quorvel::html5::kFilterScript;
            if (element == "style")
                own = body.starts_with(quorvel::html5::FrameStyle()) ? quorvel::html5::FrameStyle()
                                                                     : quorvel::html5::kPageStyle;
            Check(body.starts_with(own), "style or script that is not the page's own or its frame's");
            scripts += element == "script" ? 1 : 0;
            at = close + 1 + own.size();
            continue;
        }
        at = close + 1;
    }
    Check(scripts <= 1, "more than one script");
}

}  // namespace

// The input's length picks the options, so one corpus covers their combinations and a failing
// input replays the same way. Size 7 gives the fixed title, index order and language "sv" at once
// (7 % 2 = 1, 7 % 3 = 1, 7 % 5 = 2); size 6 leaves all three at their defaults.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view index(reinterpret_cast<const char *>(data), size);
    quorvel::ConvertOptions options;
    options.format = quorvel::PageFormat::Html5;
    options.title = (size % 2 == 0) ? std::string_view() : std::string_view("Fuzz <b>title</b>");
    options.indexPath = "<img src=x onerror=alert(1)>.hhk";
    if (size % 3 == 1) options.order = quorvel::KeywordOrder::Index;
    if (size % 5 == 2) options.language = "sv";
    const std::string page = quorvel::ConvertBytes(options, index);
    CheckPage(page);
    fuzzcheck::CheckScalarScanAgrees(
        page, [&] { return quorvel::ConvertBytes(options, index); }, "fuzz_html5");
    return 0;
}
