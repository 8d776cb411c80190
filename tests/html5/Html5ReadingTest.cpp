// The web page as a reader uses it in headless Chromium, at a desktop's 1000 px and a phone's 400 px:
// letters and links to an id land under the sticky bar on a freshly opened page whose lists are laid out
// only near the screen; and the filter finds what a reader types, says how many keywords match, keeps
// only the letters that hold some, highlights the words, answers to "/" and to the address's ?q=.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Chromium.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The name goes in as the object's first Name param and every string of params follows on a line
// of its own, unescaped, so neither may hold a double quote that would end the attribute. The list
// item is left open, which lets a <UL> written straight after it hold the keyword's children.
std::string Object(const std::string &name, const std::vector<std::string> &params) {
    std::string object =
        "<LI> <OBJECT type=\"text/sitemap\">\r\n\t<param name=\"Name\" value=\"" + name + "\">\r\n";
    for (const std::string &param : params) object += "\t" + param + "\r\n";
    return object + "\t</OBJECT>\r\n";
}

// Title and address stay together in one string, Name before Local, so that Object writes them as
// a pair after the keyword's own Name.
std::string Topic(const std::string &title, const std::string &local) {
    return "<param name=\"Name\" value=\"" + title + "\"><param name=\"Local\" value=\"" + local + "\">";
}

// Only the outermost list is supplied here; a body that nests must open and close its own <UL>
// blocks.
std::string Index(const std::string &body) {
    return "<HTML><HEAD><!-- Sitemap 1.0 --></HEAD><BODY>\r\n<UL>\r\n" + body + "</UL>\r\n</BODY></HTML>\r\n";
}

// Lines of the harness's report that start with prefix, without it.
std::vector<std::string> Lines(const std::string &dom, const std::string &prefix) {
    std::vector<std::string> lines;
    constexpr std::string_view kReport = "<pre id=\"out\">";
    // The text is cut right behind the opening tag because the first report line may share its
    // line with the tag and would then not start with the prefix. If the tag is missing, the whole
    // DOM is searched.
    const std::size_t report = dom.find(kReport);
    std::istringstream in(dom.substr(report == std::string::npos ? 0 : report + kReport.size()));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// GoogleTest builds a new fixture object for each test, so every test writes its index and pages
// into its own folder_ and file names need to be unique only within one test.
class Html5Reading : public testing::Test {
protected:
    void SetUp() override {
        chromium_ = test::ChromiumPath();
        if (chromium_.empty()) return test::RequireOrSkip("Chromium");
    }

    // Writes name.hhk and has the converter make name.html in the same folder, which is also the
    // folder given to Chromium, so tests can name a page by its bare file name. The caller's args
    // end up between the format and the output option.
    fs::path Convert(const std::string &name, const std::string &index, std::vector<std::string> args = {}) {
        const fs::path page = folder_ / (name + ".html");
        const std::string input = folder_.Write(name + ".hhk", index);
        args.insert(args.begin(), "--format=html5");
        args.insert(args.end(), {"-o", page.string(), input});
        const test::RunResult result = test::RunHhk2Html(args);
        // An ASSERT cannot be used in a function that returns a value, so a failed conversion is
        // recorded here, with the converter's error text, and the test goes on.
        EXPECT_EQ(result.status, 0) << result.err;
        return page;
    }

    std::string chromium_;
    test::TempFolder folder_;
};

// Each letter holds more keywords, with more topics, than the browser's guess of a list's height: a
// jump lands where the guess put its target, and the lists around it then take their true size.
TEST_F(Html5Reading, LettersAndDeepLinksLandUnderTheBarOnAFreshPage) {
    std::string body;
    // This makes 26 × 90 = 2340 keywords with three topics each, so a jump to a late letter has to
    // pass thousands of lines.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int k = 1; k <= 90; ++k) {
            const std::string name = std::string(1, letter) + "word " + std::to_string(k);
            body += Object(name, {Topic("First topic of " + name, "a.htm"), Topic("Second", "b.htm"),
                                  Topic("Third", "c.htm")});
            // Keywords 10, 20 and so on up to 90 of each letter get a nested "detail"; the one
            // under "Kword 40" is the target kword-40.detail opened below.
            if (k % 10 == 0) body += "<UL>\r\n" + Object("detail", {Topic("Detail", "d.htm")}) + "</UL>\r\n";
        }
    }
    // Initials of another alphabet make the bar wrap into more rows than the style's margin allows for.
    for (const char *initial :
         {"Б", "Г", "Д", "Ж", "З", "И", "К", "Л", "Н", "П", "Ф", "Ц", "Ч", "Ш", "Э", "Ю", "Я"}) {
        // These 17 initials add 340 keywords and bring the bar to 43 letters; two of them, Ж and
        // Я, are also clicked.
        for (int k = 1; k <= 20; ++k)
            body += Object(std::string(initial) + "слово " + std::to_string(k), {Topic("Тема", "r.htm")});
    }
    Convert("letters", Index(body));
    std::string pages = "[";
    // An entry has either click or id. With click, the script presses the letter of that text and
    // takes the target's id from the link's hash; without it, no letter matches and the id already
    // in the address is measured.
    for (const char *letter : {"C", "H", "M", "S", "W", "Z", "Ж", "Я"})
        pages += "{src:'letters.html',click:'" + std::string(letter) + "'},";
    for (const char *id : {"letter-p", "tword-70", "kword-40.detail", "wword-12"})
        pages += "{src:'letters.html#" + std::string(id) + "',id:'" + id + "'},";
    pages += "]";
    // The place is read once the page has settled, well after a reader's eye would have found it.
    const std::string perPage = R"(
    await new Promise(done => setTimeout(done, 300));
    const letter = [...d.querySelectorAll('nav a')].find(a => a.textContent === page.click);
    if (letter) letter.click();
    await new Promise(done => setTimeout(done, 1200));
    const id = letter ? decodeURIComponent(letter.hash.slice(1)) : page.id;
    const target = d.getElementById(id), bar = d.querySelector('.bar');
    const sticky = getComputedStyle(bar).position === 'sticky';
    out.push('LAND ' + width + ' ' + (page.click ? 'click ' : 'open #') + id + ' ' +
             Math.round(target.getBoundingClientRect().top) + ' ' +
             Math.round(sticky ? bar.getBoundingClientRect().bottom : 0) + ' ' + d.documentElement.clientHeight + ' bar ' + Math.round(bar.offsetHeight));)";
    // Each page waits 300 ms and then 1200 ms, so 24 page views taken one after another spend 36
    // seconds in waits alone. The time allowed has to grow with the list of pages.
    const std::string dom = test::UnescapeDom(test::ReadFramesInChromium(
        chromium_, folder_.Path(),
        {.pages = pages, .perPage = perPage, .milliseconds = 150000, .realTime = true}));
    // A report that broke off would lack lines, so the test stops here and shows the DOM instead
    // of judging part of the pages.
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << "the harness did not finish:\n" << dom;
    const std::vector<std::string> landed = Lines(dom, "LAND ");
    // Eight clicks and four opened addresses at two widths make 24. Without this count the loop
    // below would pass on an empty report.
    EXPECT_EQ(landed.size(), 24u);
    for (const std::string &line : landed) {
        // A line reads like "1000 click letter-c 57 57 800 bar 57". The fields are split at white
        // space, which works because the ids hold none; the bar's height at the end is not parsed
        // and serves only the failure message.
        std::istringstream in(line);
        std::string width, how, id;
        // floor is the bottom edge of the bar, or 0 when the bar is not sticky and so covers
        // nothing.
        int top = 0, floor = 0, height = 0;
        in >> width >> how >> id >> top >> floor >> height;
        // Both edges are rounded on their own, so one pixel of difference is let through: with
        // floor 57 a top of 56 passes and 55 fails.
        EXPECT_GE(top, floor - 1) << line << " (under the bar or above the screen)";
        // The target's top must lie more than 20 px above the lower edge: at a height of 800, 779
        // passes and 780 fails.
        EXPECT_LT(top, height - 20) << line << " (below the screen)";
    }
}

// What the filter leaves shown for each typed text: the keywords, the status line, the letters, the
// highlighted words; then "/" and the address.
TEST_F(Html5Reading, FilterFindsWhatAReaderTypes) {
    // Only "built-in" and "module" are nested, both under "zip"; the other eight keywords are at
    // the top level. The expected counts and letters below depend on this shape.
    const std::string index = Index(
        Object("zip", {Topic("Packing", "zip.htm")}) + "<UL>\r\n" +
        Object("built-in", {Topic("t", "zb.htm")}) + Object("module", {Topic("t", "zm.htm")}) + "</UL>\r\n" +
        Object("Zebra", {Topic("t", "z.htm")}) + Object("archive", {Topic("Packing files", "a.htm")}) +
        Object("allows", {Topic("Plugins", "p.htm"), Topic("The Preferences Dialog", "d.htm")}) +
        Object("Straße", {Topic("Road names", "s.htm")}) + Object("IME settings", {Topic("t", "i.htm")}) +
        Object("パッド", {Topic("t", "p.htm")}) + Object("Résumé", {Topic("t", "r.htm")}));
    // The status and the letters are compared exactly, the letters joined by spaces in page order.
    // The two lists are sorted first, but duplicates still count: "packing" must be marked twice.
    struct Typed {
        std::string text;
        std::vector<std::string> shown;  // in any order
        std::string status;
        std::string letters;
        std::vector<std::string> marked;  // in any order
    };
    // The count leaves out children shown with their parent: "zip" shows three keywords yet
    // reports one. The empty text must stay last, because the address check below expects
    // filter.html to end without a query.
    const std::vector<Typed> typed = {
        {"zip built-in", {"zip", "built-in"}, "1 matching keyword", "Z", {"zip", "built-in"}},
        {"ZIP", {"zip", "built-in", "module"}, "1 matching keyword", "Z", {"zip"}},
        {"packing",
         {"zip", "built-in", "module", "archive"},
         "2 matching keywords",
         "A Z",
         {"Packing", "Packing"}},
        {"zip packing", {"zip", "built-in", "module"}, "1 matching keyword", "Z", {"zip", "Packing"}},
        {"preferences dialog", {"allows"}, "1 matching keyword", "A", {"Preferences", "Dialog"}},
        // Words in two different topics of one keyword are no match.
        {"plug dialog", {}, "No keyword holds these words.", "", {}},
        {"strasse", {"Straße"}, "1 matching keyword", "S", {"Straße"}},
        {"STRAẞE", {"Straße"}, "1 matching keyword", "S", {"Straße"}},
        {"ＩＭＥ", {"IME settings"}, "1 matching keyword", "I", {"IME"}},
        {"ぱっど", {"パッド"}, "1 matching keyword", "は", {"パッド"}},
        {"resume", {"Résumé"}, "1 matching keyword", "R", {"Résumé"}},
        {"road zebra", {}, "No keyword holds these words.", "", {}},
        {"",
         {"zip", "built-in", "module", "Zebra", "archive", "allows", "Straße", "IME settings", "パッド",
          "Résumé"},
         "",
         "A I R S Z は",
         {}},
    };
    Convert("filter", index);
    Convert("filter-de", index, {"--lang=de"});
    Convert("filter-ru", index, {"--lang=ru"});
    std::string list = "[";
    // Each text is pasted into a single-quoted JavaScript string, so a new case must not contain
    // an apostrophe or a backslash.
    for (const Typed &t : typed) list += "'" + t.text + "',";
    list += "]";
    // The second page has no typed list; it is reported once as "(opened)", showing what the
    // address alone brings about.
    const std::string pages = "[{src:'filter.html',typed:" + list +
                              "},{src:'filter.html?q=Zebra'},{src:'filter-de.html',typed:['z','zip']},{src:'"
                              "filter-ru.html',typed:['z','zip']}]";
    // An error in the harness is reported rather than left to stop the reading.
    const std::string perPage = R"(
    try {
    const box = d.getElementById('filter'), status = d.getElementById('status');
    const shown = e => e.checkVisibility() && e.getClientRects().length > 0;
    const report = what => {
      const keywords = [...d.querySelectorAll('li[id] > .k')].filter(shown).map(k => k.textContent);
      const letters = [...d.querySelectorAll('nav li')].filter(shown).map(li => li.textContent);
      const marks = d.defaultView.CSS.highlights.get('filter');
      out.push(['TYPED ' + width + ' ' + page.src + ' ' + what, keywords.join('|'), status.textContent,
                letters.join(' '), marks ? [...marks].map(r => { const range = d.createRange(); range.setStart(r.startContainer, r.startOffset); range.setEnd(r.endContainer, r.endOffset); return range.toString(); }).join('|') : '(none)'].join(' / '));
    };
    if (!page.typed) report('(opened)');
    for (const text of page.typed || []) {
      box.value = text;
      box.dispatchEvent(new Event('input'));
      for (let wait = 0; d.querySelector('main[aria-busy]') && wait < 500; wait++) await new Promise(done => setTimeout(done, 10));
      report(text);
    }
    if (page.typed) {
      await new Promise(done => setTimeout(done, 500));
      out.push('ADDRESS ' + width + ' ' + page.src + ' ' + d.defaultView.location.search);
      box.blur();
      const slash = new KeyboardEvent('keydown', {key: '/', bubbles: true, cancelable: true});
      d.body.dispatchEvent(slash);
      const inBox = new KeyboardEvent('keydown', {key: '/', bubbles: true, cancelable: true});
      box.dispatchEvent(inBox);
      out.push('SLASH ' + width + ' ' + page.src + ' ' + (d.activeElement === box) + ' ' + slash.defaultPrevented + ' ' + inBox.defaultPrevented);
    }
    } catch (e) { out.push('ERROR ' + e); })";
    const std::string dom = test::UnescapeDom(test::ReadFramesInChromium(
        chromium_, folder_.Path(), {.pages = pages, .perPage = perPage, .milliseconds = 60000}));
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << "the harness did not finish:\n" << dom;
    // Comparing with an empty list, rather than counting, makes a failure print the messages
    // themselves.
    EXPECT_EQ(Lines(dom, "ERROR "), std::vector<std::string>());

    // The key is width, page and typed text, such as "1000 filter.html zip". The value keeps all
    // five fields, so 1 is the keywords, 2 the status, 3 the letters and 4 the marked words.
    std::map<std::string, std::vector<std::string>> reports;
    for (const std::string &line : Lines(dom, "TYPED ")) {
        std::vector<std::string> fields;
        // Empty fields are kept: "K /  / S" gives "K", "" and "S". The last field runs to the end
        // of the line and may be empty too.
        for (std::size_t at = 0;;) {
            const std::size_t slash = line.find(" / ", at);
            fields.push_back(line.substr(at, slash == std::string::npos ? slash : slash - at));
            if (slash == std::string::npos) break;
            at = slash + 3;
        }
        // The checks below index up to field 4. A keyword or typed text containing " / " would
        // change the count and be caught here.
        ASSERT_EQ(fields.size(), 5u) << line;
        reports[fields[0]] = fields;
    }
    const auto sorted = [](std::vector<std::string> words) {
        std::sort(words.begin(), words.end());
        return words;
    };
    // An empty string gives no parts, which matches an empty expected list. The script's "(none)",
    // sent when no highlight is registered, gives one part and so fails even where no marks are
    // expected.
    const auto split = [](const std::string &joined) {
        std::vector<std::string> parts;
        std::istringstream in(joined);
        for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
        return parts;
    };
    for (const char *width : {"1000", "400"}) {
        for (const Typed &t : typed) {
            const std::string key = std::string(width) + " filter.html " + t.text;
            SCOPED_TRACE(key);
            // Looking up a missing key with [] would add an empty vector, and r[1] would then read
            // past its end.
            ASSERT_TRUE(reports.count(key)) << dom;
            const std::vector<std::string> &r = reports[key];
            EXPECT_EQ(sorted(split(r[1])), sorted(t.shown));
            EXPECT_EQ(r[2], t.status);
            EXPECT_EQ(r[3], t.letters);
            EXPECT_EQ(sorted(split(r[4])), sorted(t.marked));
        }
        const std::string w = width;
        EXPECT_EQ(reports[w + " filter.html?q=Zebra (opened)"][1], "Zebra");
        // "z" begins both zip and Zebra while "zip" fits one keyword, so each language is checked
        // in its plural and its singular.
        EXPECT_EQ(reports[w + " filter-de.html z"][2], "2 passende Stichwörter");
        EXPECT_EQ(reports[w + " filter-de.html zip"][2], "1 passendes Stichwort");
        EXPECT_EQ(reports[w + " filter-ru.html z"][2], "2 подходящих ключевых слова");
        EXPECT_EQ(reports[w + " filter-ru.html zip"][2], "1 подходящее ключевое слово");
    }
    // The words typed last are kept in the address, none when the box was emptied; "/" outside the box
    // goes to it, and inside it is typed.
    const std::vector<std::string> addresses = Lines(dom, "ADDRESS ");
    // An empty query leaves only the space after the page name, hence the trailing blank in the
    // first two.
    for (const char *kept :
         {"1000 filter.html ", "400 filter.html ", "1000 filter-de.html ?q=zip", "400 filter-ru.html ?q=zip"})
        EXPECT_NE(std::find(addresses.begin(), addresses.end(), kept), addresses.end())
            << kept << " among:\n"
            << testing::PrintToString(addresses);
    const std::vector<std::string> slashes = Lines(dom, "SLASH ");
    // Three pages have a typed list, each at two widths; the page opened with ?q= sends no such
    // line.
    EXPECT_EQ(slashes.size(), 6u);
    // The three values are: the box has the focus, the "/" pressed on the body was taken by the
    // page, and the "/" pressed in the box was left to the browser.
    for (const std::string &line : slashes)
        EXPECT_NE(line.find(" true true false"), std::string::npos) << line;
}

}  // namespace
}  // namespace quorvel
