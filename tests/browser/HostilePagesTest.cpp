// Hostile index text, titles and file names, opened the way a reader of the page opens it: in a real
// browser. Every page is made by both readers and by the window's Extract, loaded in headless Chromium,
// and its DOM read back. No script may run (the document gets no title), no element may appear that the
// page format does not write, and no link may lead to a scheme that runs script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Chromium.h"
#include "Fixtures.h"
#include "TempFolder.h"
#include "app/PageExtract.h"
#include "index/Convert.h"
#include "index/sitemap/SitemapPage.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;

// Each payload tries to set the document's title; the page itself never has one.
const std::vector<std::string> kHostileText = {
    "<script>document.title='INJECTED'</script>",
    "\"><img src=x onerror=\"document.title='INJECTED'\">",
    "<svg onload=\"document.title='INJECTED'\">",
    "List<T> and <b>bold</b>",
    "<!-- start",
    "</p></font></b><iframe srcdoc=\"<script>parent.document.title='INJECTED'</script>\"></iframe>",
};

const std::vector<std::string> kHostileTargets = {
    "y.htm\" onmouseover=\"document.title='INJECTED'",
    "javascript:document.title='INJECTED'",
    "  JaVaScRiPt:document.title='INJECTED'",
    "&#106;avascript:document.title='INJECTED'",
    "&#x6A;&#x61;vascript:document.title='INJECTED'",
    "java&#x09;script:document.title='INJECTED'",
    "java\tscript:document.title='INJECTED'",
    "\x01javascript:document.title='INJECTED'",
    "javascript&colon;document.title='INJECTED'",
    "vbscript:msgbox(1)",
    "data:text/html,<script>document.title='INJECTED'</script>",
};

// One keyword per hostile text, each with a hostile topic title and, in turn, every hostile target.
std::string HostileIndex() {
    std::string index = ClassicHeader();
    // The classic reader passes over the first six records after the header.
    for (int i = 0; i < 6; ++i) index += CrLf({"<!-- filler -->"});
    std::size_t target = 0;
    for (const std::string &text : kHostileText) {
        for (int i = 0; i < 2; ++i) {
            const std::string &href = kHostileTargets[target++ % kHostileTargets.size()];
            index += CrLf(
                {"<LI> <OBJECT type=\"text/sitemap\">", Name(text), Name(text), Local(href), "</OBJECT>"});
        }
    }
    for (const std::string &href : kHostileTargets)
        index += CrLf(
            {"<LI> <OBJECT type=\"text/sitemap\">", Name("Safe"), Name("Topic"), Local(href), "</OBJECT>"});
    return index + CrLf({"</UL>", "</BODY></HTML>"});
}

// The scheme a browser's URL parser would see: leading blanks and controls dropped, tabs and line
// breaks removed anywhere, letters folded.
bool RunsScript(const std::string &href) {
    std::string url;
    for (const char c : href)
        if (c != '\t' && c != '\n' && c != '\r')
            url += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url.erase(0, std::min(url.size(),
                          static_cast<std::size_t>(
                              std::find_if(url.begin(), url.end(),
                                           [](char c) { return static_cast<unsigned char>(c) > 0x20; }) -
                              url.begin())));
    return url.rfind("javascript:", 0) == 0 || url.rfind("vbscript:", 0) == 0 || url.rfind("data:", 0) == 0;
}

struct Page {
    std::string name;
    std::string bytes;
};

class HostilePages : public testing::Test {
protected:
    void SetUp() override {
        chromium_ = test::ChromiumPath();
        if (chromium_.empty()) return test::RequireOrSkip("Chromium");
    }

    std::string chromium_;
    test::TempFolder folder_;
};

TEST_F(HostilePages, NoScriptRunsAndNoMarkupLeaksInAnyReader) {
    const std::string index = HostileIndex();
    const std::string title = "<img src=x onerror=\"document.title='INJECTED'\">";
    // A file name can carry markup too; it reaches the page in the default title.
    const fs::path hostileName = folder_.Write("<img src=x onerror=document.title=7>.hhk", index);

    std::vector<Page> pages;
    for (const bool typedTitle : {true, false}) {
        const std::string pageTitle = typedTitle ? title : "";
        const std::string suffix = typedTitle ? " with a hostile title" : " with a hostile file name";
        pages.push_back({"exact reader" + suffix, ConvertIndexBytes(index, pageTitle, hostileName.string())});
        pages.push_back(
            {"sitemap reader" + suffix, ConvertSitemapBytes(index, pageTitle, hostileName.string())});
        pages.push_back(
            {"window's Extract" + suffix,
             ExtractPage(QString::fromStdString(hostileName.string()), QString::fromStdString(pageTitle))
                 .bytes});
    }

    // What the page format itself writes; the browser adds head around it.
    const std::set<std::string> allowed = {"html", "head", "body", "p", "font", "b", "a"};
    const std::regex element("<([a-zA-Z][a-zA-Z0-9-]*)");
    const std::regex href("href=\"([^\"]*)\"");
    int number = 0;
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        const fs::path file = folder_.Write("page" + std::to_string(number++) + ".htm", page.bytes);
        const std::string dom = test::DumpDom(chromium_, file, folder_ / "profile");
        ASSERT_NE(dom.find("<body"), std::string::npos) << "Chromium gave no DOM";

        EXPECT_EQ(dom.find("<title>"), std::string::npos) << "a script ran:\n" << dom;
        EXPECT_EQ(dom.find("<!--"), std::string::npos) << "index text became a comment:\n" << dom;
        for (std::sregex_iterator it(dom.begin(), dom.end(), element), end; it != end; ++it)
            EXPECT_TRUE(allowed.count((*it)[1].str())) << "index text became a <" << (*it)[1] << "> element";
        int links = 0;
        for (std::sregex_iterator it(dom.begin(), dom.end(), href), end; it != end; ++it, ++links)
            EXPECT_FALSE(RunsScript(test::UnescapeDom((*it)[1].str()))) << "a link runs script: " << (*it)[1];
        EXPECT_GT(links, 0);
        // The text is still there to read, as text.
        EXPECT_NE(dom.find("List&lt;T&gt; and &lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    }
}

// The classic page names no character set, so a server may send any; in ISO-2022-JP, ESC $ B makes
// the bytes after it Japanese (the page's own quote and bracket too) and ESC ( B is read as nothing.
// Served so, index text must still not become markup or a script link.
TEST_F(HostilePages, IndexTextStaysTextWhenServedAsIso2022Jp) {
    // A target ending in ESC $ B would take the page's own `">` as one Japanese character; the title
    // after it switches back to ASCII and, still inside the href, closes it with its own quote (a
    // single-quoted value may hold one) to give the link attributes.
    const std::string attack = "x autofocus tabindex=1 onfocus=document.title=1 ";
    const auto object = [](std::string_view keyword, std::string_view titleParam, std::string_view target) {
        return CrLf(
            {"<LI> <OBJECT type=\"text/sitemap\">", Name(keyword), titleParam, Local(target), "</OBJECT>"});
    };
    std::string index = ClassicHeader();
    for (int i = 0; i < 6; ++i) index += CrLf({"<!-- filler -->"});
    index += object("k", "<param name=\"Name\" value='\x1B(B\" " + attack + "y='>", "t.htm\x1B$B");
    index += object("k2\x1B$B", Name("t\x1B$B"), "u.htm");
    index += object("after k2", Name("\x1B(B\" " + attack), "v.htm");
    index += object("k3", Name("t"), "java\x1B(Bscript:document.title=1");
    index += object("k4", Name("t"), "java\x1B(Jscript:document.title=1");
    index += CrLf({"</UL>", "</BODY></HTML>"});

    const std::regex scriptedElement("<[a-z]+ [^>]*onfocus");
    const std::regex href("href=\"([^\"]*)\"");
    int number = 0;
    for (const auto &[name, page] : {std::pair{"exact reader", ConvertIndexBytes(index, "T", "x.hhk")},
                                     std::pair{"sitemap reader", ConvertSitemapBytes(index, "T", "x.hhk")}}) {
        SCOPED_TRACE(name);
        // As a server's Content-Type header would name it.
        const fs::path file =
            folder_.Write("jis" + std::to_string(number++) + ".htm", "<meta charset=\"iso-2022-jp\">" + page);
        const std::string dom = test::DumpDom(chromium_, file, folder_ / "profile");
        ASSERT_NE(dom.find("<body"), std::string::npos) << "Chromium gave no DOM";
        EXPECT_EQ(dom.find("<title>"), std::string::npos) << "a script ran:\n" << dom;
        EXPECT_FALSE(std::regex_search(dom, scriptedElement)) << "index text became attributes:\n" << dom;
        for (std::sregex_iterator it(dom.begin(), dom.end(), href), end; it != end; ++it)
            EXPECT_FALSE(RunsScript(test::UnescapeDom((*it)[1].str()))) << "a link runs script: " << (*it)[1];
    }
}

}  // namespace
}  // namespace quorvel
