// Whole web pages made by the converter from a table of indexes, then checked as their readers meet
// them: every page must pass tidy's HTML5 check with nothing to say, and in headless Chromium the
// keywords and links must read as decoded text, every in-page link must land on an id, and at a
// 400 px wide viewport nothing may be wider than the viewport. One Chromium run loads all pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Chromium.h"
#include "RunHhk2Html.h"
#include "TempFolder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string Object(const std::vector<std::pair<std::string, std::string>> &params) {
    std::string object = "<LI> <OBJECT type=\"text/sitemap\">\r\n";
    for (const auto &[name, value] : params)
        object += "\t<param name=\"" + name + "\" value=\"" + value + "\">\r\n";
    return object + "\t</OBJECT>\r\n";
}

std::string Index(const std::string &body, const std::string &head = {}) {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML>\r\n<HEAD>\r\n" + head +
           "<!-- Sitemap 1.0 -->\r\n</HEAD><BODY>\r\n<UL>\r\n" + body + "</UL>\r\n</BODY></HTML>\r\n";
}

std::string Keyword(const std::string &name, const std::string &title, const std::string &local) {
    return Object({{"Name", name}, {"Name", title}, {"Local", local}});
}

struct PageCase {
    std::string name;
    std::string index;
    std::string encoding;               // --encoding, if any
    std::string said;                   // on standard error with --verbose
    std::vector<std::string> keywords;  // as the reader sees them, in order
    std::vector<std::string> links;     // "text -> href" that must be there
    std::string lang;
};

std::string LongWord() {
    return std::string(300, 'W');
}

std::vector<PageCase> Cases() {
    std::vector<PageCase> cases;
    cases.push_back(
        {"ascii",
         Index(Keyword("Backups", "Making a backup", "tasks/backup.htm") +
               Keyword("Backups", "Restoring", "tasks/restore.htm") + Keyword("zebra", "Zebra", "z.htm")),
         "",
         "text read as UTF-8",
         {"Backups", "Backups", "zebra"},
         {"Making a backup -> tasks/backup.htm", "B -> #backups", "Z -> #zebra"},
         ""});
    cases.push_back({"utf8",
                     Index(Keyword("R\xC3\xA9sum\xC3\xA9",
                                   "\xC3\x9C"
                                   "ber &amp; mehr",
                                   "r\xC3\xA9sum\xC3\xA9.htm"),
                           "<meta http-equiv=\"Content-Language\" content=\"de\">\r\n"),
                     "",
                     "text read as UTF-8",
                     {"R\xC3\xA9sum\xC3\xA9"},
                     {"\xC3\x9C"
                      "ber & mehr -> r%C3%A9sum%C3%A9.htm",
                      "R -> #r%C3%A9sum%C3%A9"},
                     "de"});
    cases.push_back({"windows-1252",
                     Index(Keyword("R\xE9sum\xE9", "Caf\xE9 \x80 5", "cafe.htm")),
                     "",
                     "text read as windows-1252 (as none is declared)",
                     {"R\xC3\xA9sum\xC3\xA9"},
                     {"Caf\xC3\xA9 \xE2\x82\xAC 5 -> cafe.htm"},
                     ""});
    cases.push_back(
        {"declared windows-1251",
         Index(Keyword("\xCF\xF0\xE8\xE2\xE5\xF2", "\xCC\xE8\xF0", "mir.htm"),
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
               "<OBJECT type=\"text/site properties\"><param name=\"LCID\" value=\"0x0419\"></OBJECT>\r\n"),
         "",
         "text read as windows-1251 (as the index declares)",
         {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
         {"\xD0\x9C\xD0\xB8\xD1\x80 -> mir.htm", "\xD0\x9F -> #%D0%BF%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
         "ru"});
    cases.push_back({"shift-jis",
                     Index(Keyword("\x8A\x54\x97\x76", "\x8A\x54\x97\x76", "pages\\overview.html") +
                           Keyword("ATC\x83\x74\x83\x40\x83\x43\x83\x8B", "ATC", "pages\\atc file.html")),
                     "shift_jis",
                     "text read as shift_jis (from --encoding)",
                     {"\xE6\xA6\x82\xE8\xA6\x81", "ATC\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"},
                     {"\xE6\xA6\x82\xE8\xA6\x81 -> pages/overview.html", "ATC -> pages/atc%20file.html"},
                     ""});
    cases.push_back(
        {"latin-1 entity habit",
         Index(Object({{"Name",
                        "&Acirc;&icirc;&ccedil;&igrave;&icirc;&aelig;&iacute;&icirc;&ntilde;"
                        "&ograve;&egrave;"},
                       {"Name", "\xC2\xEE\xE7\xEC\xEE\xE6\xED\xEE\xF1\xF2\xE8"},
                       {"Local", "features.htm"}})),
         "windows-1251",
         "text read as windows-1251 (from --encoding)",
         {"\xD0\x92\xD0\xBE\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8"},
         {"\xD0\x92\xD0\xBE\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8 -> "
          "features.htm"},
         ""});
    {
        std::string nested = Keyword("Top " + LongWord(), "Topic " + LongWord(), "a.htm");
        std::vector<std::string> keywords = {"Top " + LongWord()};
        for (int level = 2; level <= 40; ++level) {
            nested += "<UL>\r\n" + Keyword("Level " + std::to_string(level), "t", "l.htm");
            keywords.push_back("Level " + std::to_string(level));
        }
        for (int level = 2; level <= 40; ++level) nested += "</UL>\r\n";
        nested += Keyword("After", "t", "after.htm");
        keywords.push_back("After");
        cases.push_back({"deep nesting and long names",
                         Index(nested),
                         "",
                         "text read as UTF-8",
                         keywords,
                         {"After -> (none)", "t -> after.htm"},
                         ""});
    }
    cases.push_back(
        {"see also",
         Index(Object({{"Name", "Apple"},
                       {"See Also", "fruit"},
                       {"See Also", "Tom &#38; Jerry"},
                       {"See Also", "Nowhere"}}) +
               Keyword("Fruit", "Fruit overview", "fruit.htm") +
               Keyword("Tom &amp; Jerry", "Cartoons", "tj.htm") + Keyword("fruit", "Again", "again.htm")),
         "",
         "text read as UTF-8",
         {"Apple", "Fruit", "Tom & Jerry", "fruit"},
         {"fruit -> #fruit", "Tom & Jerry -> #tom-jerry", "A -> #apple", "F -> #fruit"},
         ""});
    cases.push_back(
        {"sphinx multi-link entries",
         Index(Object({{"Keyword", "os.path"},
                       {"Name", "[0] library/os.path.html#index-2"},
                       {"Local", "library/os.path.html#index-2"},
                       {"Name", "[1] library/posixpath.html#module-posixpath"},
                       {"Local", "library/posixpath.html#module-posixpath"}})),
         "",
         "text read as UTF-8",
         {"os.path"},
         {"os.path -> library/os.path.html#index-2", "posixpath -> library/posixpath.html#module-posixpath"},
         ""});
    cases.push_back({"windows-style links",
                     Index(Object({{"Name", "Links"},
                                   {"Name", "Backslash"},
                                   {"Local", "pages\\sub\\x.html"},
                                   {"Name", "Store"},
                                   {"Local", "mk:@MSITStore:C:\\book.chm::/html/y.htm"},
                                   {"Name", "Its"},
                                   {"Local", "ms-its:book.chm::/z.htm#p"},
                                   {"Name", "Script"},
                                   {"Local", " &#x6A;ava&#9;script:alert(1)"},
                                   {"Name", "Spaced"},
                                   {"Local", "my page.htm"}})),
                     "",
                     "text read as UTF-8",
                     {"Links"},
                     {"Backslash -> pages/sub/x.html", "Store -> html/y.htm", "Its -> z.htm#p",
                      "Script -> (none)", "Spaced -> my%20page.htm"},
                     ""});
    return cases;
}

// Time the harness page gets to load every page in turn.
constexpr int kHarnessMilliseconds = 20000;

// Loads each page in a 400 px iframe and writes, line by line, what a reader meets in it.
constexpr const char *kHarness = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>harness</title></head><body>
<pre id="out"></pre>
<script>
const pages = PAGES;
const out = [];
(async () => {
  for (const page of pages) {
    const frame = document.createElement('iframe');
    frame.style.width = '400px'; frame.style.height = '800px'; frame.style.border = '0';
    await new Promise(done => { frame.onload = done; frame.src = page; document.body.appendChild(frame); });
    const d = frame.contentDocument;
    out.push('PAGE ' + page);
    out.push('TITLE ' + d.title);
    out.push('LANG ' + d.documentElement.lang);
    for (const k of d.querySelectorAll('li[id] > .k')) out.push('K ' + k.textContent);
    for (const a of d.querySelectorAll('main .topics li, main li[id] > .k, nav li, main .see a')) {
      const link = a.matches('a') ? a : a.querySelector(':scope > a');
      out.push('L ' + a.textContent + ' -> ' + (link ? link.getAttribute('href') : '(none)'));
    }
    for (const a of d.querySelectorAll('a[href^="#"]')) {
      const id = decodeURIComponent(a.getAttribute('href').slice(1));
      if (!d.getElementById(id)) out.push('BROKEN ' + a.getAttribute('href'));
    }
    const width = d.documentElement.clientWidth;
    out.push('WIDTH ' + width);
    if (d.documentElement.scrollWidth > width) out.push('WIDE page ' + d.documentElement.scrollWidth);
    for (const e of d.body.querySelectorAll('*'))
      if (e.getBoundingClientRect().right > width + 0.5) out.push('WIDE ' + e.tagName + ' ' + e.textContent.slice(0, 30));
    frame.remove();
  }
  document.getElementById('out').textContent = out.join('\n') + '\nEND\n';
})();
</script></body></html>
)";

class Html5Pages : public testing::Test {
protected:
    // Makes each case's page with the converter as a user runs it.
    std::vector<fs::path> MakePages() {
        std::vector<fs::path> pages;
        int number = 0;
        for (const PageCase &c : Cases()) {
            SCOPED_TRACE(c.name);
            const std::string index = folder_.Write("index" + std::to_string(number) + ".hhk", c.index);
            const fs::path page = folder_ / ("page" + std::to_string(number++) + ".html");
            std::vector<std::string> args = {"--format=html5", "--verbose", "-t", c.name + " &amp; co"};
            if (!c.encoding.empty()) args.push_back("--encoding=" + c.encoding);
            args.insert(args.end(), {"-o", page.string(), index});
            const test::RunResult result = test::RunHhk2Html(args);
            EXPECT_EQ(result.status, cli::kExitOk) << result.err;
            EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("U+FFFD"), std::string::npos) << result.err;
            pages.push_back(page);
        }
        return pages;
    }

    test::TempFolder folder_;
};

TEST_F(Html5Pages, PassTidysHtml5CheckWithNothingToSay) {
    if (!test::IsInstalled("/usr/bin/tidy")) return test::RequireOrSkip("tidy");
    const std::vector<fs::path> pages = MakePages();
    for (const fs::path &page : pages) {
        const std::string report =
            test::CommandOutput("/usr/bin/tidy -q -e -utf8 '" + page.string() + "' 2>&1");
        EXPECT_EQ(report, "") << page;
    }
}

TEST_F(Html5Pages, ReadAsDecodedTextWithWorkingLinksAndFitA400PixelScreen) {
    const std::string chromium = test::ChromiumPath();
    if (chromium.empty()) return test::RequireOrSkip("Chromium");
    const std::vector<PageCase> cases = Cases();
    const std::vector<fs::path> pages = MakePages();
    std::string list = "[";
    for (const fs::path &page : pages) list += "'" + page.filename().string() + "',";
    list += "]";
    std::string harness = kHarness;
    harness.replace(harness.find("PAGES"), 5, list);
    folder_.Write("harness.html", harness);

    const std::string dom = test::UnescapeDom(
        test::DumpDom(chromium, folder_ / "harness.html", folder_ / "profile",
                      {"--allow-file-access-from-files --window-size=400,800", kHarnessMilliseconds}));
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << "the harness did not finish:\n" << dom;

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PageCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const std::size_t start = dom.find("PAGE " + pages[i].filename().string() + "\n");
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = dom.find("\nPAGE ", start + 1);
        std::istringstream lines(
            dom.substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::vector<std::string> keywords, links;
        std::string line, title, lang;
        while (std::getline(lines, line)) {
            if (line.rfind("K ", 0) == 0) keywords.push_back(line.substr(2));
            if (line.rfind("L ", 0) == 0) links.push_back(line.substr(2));
            if (line.rfind("TITLE ", 0) == 0) title = line.substr(6);
            if (line.rfind("LANG ", 0) == 0) lang = line.substr(5);
            EXPECT_NE(line.rfind("BROKEN ", 0), 0u) << line;
            EXPECT_NE(line.rfind("WIDE ", 0), 0u) << line;
            if (line.rfind("WIDTH ", 0) == 0) {
                EXPECT_LE(std::stoi(line.substr(6)), 400);
            }
        }
        EXPECT_EQ(title, c.name + " & co");
        EXPECT_EQ(lang, c.lang);
        EXPECT_EQ(keywords, c.keywords);
        for (const std::string &link : c.links)
            EXPECT_NE(std::find(links.begin(), links.end(), link), links.end()) << link;
    }
}

}  // namespace
}  // namespace quorvel
