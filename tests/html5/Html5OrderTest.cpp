// What puts the web page in order: records sorted in bounded memory, sort keys, the labels of topic
// links, links that only work on the writer's computer, the policy's hashes, the default title, the
// page's own words in its language, and the ids the page keeps for itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunHhk2Html.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/files/ByteSink.h"
#include "index/html5/Collation.h"
#include "index/html5/Html5Page.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/PageAssets.h"
#include "index/html5/PageFrame.h"
#include "index/html5/Sha256.h"
#include "index/html5/SortedRecords.h"
#include "index/html5/TopicLabels.h"
#include "index/html5/WebLink.h"
#include "index/source/IndexSource.h"

namespace quorvel::html5 {
namespace {

// Keys of 4 digits, added out of order, some twice with their own payloads.
std::vector<std::pair<std::string, std::string>> Drained(std::size_t budget, std::size_t *runs) {
    // The budget is the single thing that differs between calls, so two drains of the same 2000
    // records can be compared pair for pair.
    SortedRecords records(budget);
    for (int i = 0; i < 2000; ++i) {
        // 7919 shares no factor with 1000, so i from 0 to 999 meets every key once in scrambled
        // order and i from 1000 to 1999 meets them again in the same order. Key 0919, for example,
        // comes from i = 1 and i = 1001.
        const int k = (i * 7919) % 1000;
        char key[8];
        // Zero padding makes byte order the same as number order. Four digits and the terminator
        // take 5 of the 8 bytes.
        std::snprintf(key, sizeof key, "%04d", k);
        // The payload is the number of the addition, so the order in which equal keys were added
        // can be read back from the drained pairs.
        records.Add(key, std::to_string(i));
    }
    *runs = records.Runs();
    std::vector<std::pair<std::string, std::string>> out;
    // The views are copied into strings, so the result does not depend on how long the memory
    // behind them lives or on the records object, which ends with this function.
    records.Drain([&](std::string_view key, std::string_view payload) { out.emplace_back(key, payload); });
    return out;
}

// Runs the same records through a budget that holds them all and one that cannot, then checks the
// order itself on one of the two results, which are equal by then.
TEST(SortedRecords, GivesKeyOrderKeepingAddedOrderOfEqualKeysInMemoryOrSpilled) {
    std::size_t heldRuns = 0, spiltRuns = 0;
    const auto held = Drained(1u << 20, &heldRuns);
    const auto spilt = Drained(2048, &spiltRuns);
    EXPECT_EQ(heldRuns, 0u);
    // Keys and payloads come to 8000 + 6890 = 14890 bytes, about seven times the budget. Eleven
    // runs or more therefore means that a run holds about 1350 bytes of text or less on average.
    EXPECT_GT(spiltRuns, 10u);
    EXPECT_EQ(held, spilt);
    ASSERT_EQ(held.size(), 2000u);
    for (std::size_t i = 1; i < held.size(); ++i) {
        ASSERT_LE(held[i - 1].first, held[i].first);
        if (held[i - 1].first == held[i].first) {
            // Payloads are compared as numbers, since as text "1001" would come before "919". For
            // key 0919 the payloads must be 1 and then 1001.
            ASSERT_LT(std::stoi(held[i - 1].second), std::stoi(held[i].second));
        }
    }
}

// A few thousand keywords in no order, each twice with its own topic, some with sub-keywords (repeated
// too), See Also and accents: more than a batch of records for the keying thread, many runs for a
// budget of a few kilobytes.
std::string ShuffledIndex() {
    // Spellings mix character references, raw UTF-8 and plain ASCII, and zebra comes in two cases,
    // so decoding and the order of case variants are both exercised.
    static constexpr const char *kWords[] = {"apple", "&eacute;clair", "Zebra",
                                             "zebra", "banana",        "\xC3\x85ngstr&ouml;m"};
    std::string index = "<UL>\n";
    for (int i = 0; i < 6000; ++i) {
        // 7919 shares no factor with 3000, so every k turns up exactly twice, at i and at i +
        // 3000. The two copies of a keyword thus stand 3000 entries apart, and merging them takes
        // a real sort.
        const int k = (i * 7919) % 3000;
        // Remainder and quotient by 6 give each k its own name: k = 60 is "apple 10", k = 62
        // "Zebra 10" and k = 63 "zebra 10".
        const std::string name = std::string(kWords[k % 6]) + " " + std::to_string(k / 6);
        index += "<LI> <OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"" + name + "\">\n";
        index += "<param name=\"Name\" value=\"topic " + std::to_string(i) + "\">\n";
        // 3000 is not a multiple of 700, so the two copies of a keyword get different targets and
        // neither topic can be dropped as a repeat of the other.
        index += "<param name=\"Local\" value=\"t/" + std::to_string(i % 700) + ".htm\">\n";
        if (k % 11 == 0)
            index += "<param name=\"See Also\" value=\"apple " + std::to_string(k % 50) + "\">\n";
        index += "</OBJECT>\n";
        if (k % 5 == 0) {
            index += "<UL>\n";
            // Gives three different parts out of four, for i = 0 the parts 0, 3 and 2. As 3000 is
            // a multiple of 4, the second copy of the keyword repeats the same three names, each
            // with another target.
            for (int sub = 0; sub < 3; ++sub) {
                index += "<LI> <OBJECT type=\"text/sitemap\">\n<param name=\"Name\" value=\"part " +
                         std::to_string((sub * 7 + i) % 4) + "\">\n<param name=\"Local\" value=\"s/" +
                         std::to_string(i) + ".htm\">\n</OBJECT>\n";
            }
            index += "</UL>\n";
        }
    }
    return index + "</UL>\n";
}

// Converts the index with everything but the order and the budget fixed, the path included, so a
// difference between two pages can come only from those two arguments.
std::string PageWithBudget(const std::string &index, bool indexOrder, std::size_t budget) {
    const BytesSource source(index);
    Html5Options options;
    options.indexPath = "shuffled.hhk";
    options.indexOrder = indexOrder;
    options.recordsBudget = budget;
    StringSink page;
    ConvertSitemapHtml5(source, options, page);
    return page.text;
}

TEST(Html5Page, SameBytesWhetherRecordsStayInMemoryOrGoToScratchRuns) {
    const std::string index = ShuffledIndex();
    // Both orders are compared between budgets, but the checks on sorting and merging further down
    // hold for the sorted page alone.
    for (const bool indexOrder : {false, true}) {
        const std::string held = PageWithBudget(index, indexOrder, SortedRecords::kDefaultBudget);
        EXPECT_EQ(PageWithBudget(index, indexOrder, 4096), held) << indexOrder;
        if (indexOrder) continue;
        // Sorted and merged: each keyword once, with both its topics, before the next.
        const std::size_t apple = held.find("<li id=\"apple-10\">");
        // The keyword "apple 10" is k = 60, which the index holds at i = 1740 and i = 4740: 1740 *
        // 7919 leaves 60 when divided by 3000. Those are the two topics looked for below.
        ASSERT_NE(apple, std::string::npos);
        // A second entry for the same keyword would need an id of its own with a number added, so
        // the absence of this id shows that the copies were merged.
        EXPECT_EQ(held.find("<li id=\"apple-10-2\">"), std::string::npos);
        EXPECT_LT(apple, held.find(">topic 1740<"));
        EXPECT_LT(held.find(">topic 1740<"), held.find(">topic 4740<"));
        EXPECT_LT(held.find(">topic 4740<"), held.find("<li id=\"apple-100\">"));  // 10 < 100 < 11
        // Numbers within names are compared as text, digit by digit, which puts 100 between 10 and
        // 11.
        EXPECT_LT(held.find("<li id=\"apple-100\">"), held.find("<li id=\"apple-11\">"));
        // Names that differ only in case stay two keywords, the lower-case one first.
        EXPECT_LT(held.find(">zebra 10<"), held.find(">Zebra 10<"));
    }
}

TEST(Html5Page, KeywordsLongerThanTheCollatedHeadStayApartOrMergeByTheirWholeText) {
    // The head fills the collated length exactly, so names built on it differ only in bytes after
    // that length.
    const std::string head(Collation::kCollatedBytes, 'a');
    const auto object = [](const std::string &name, const std::string &topic) {
        return "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
               "\"><param name=\"Name\" value=\"" + topic + "\"><param name=\"Local\" value=\"" + topic +
               ".htm\"></OBJECT>\n";
    };
    // The two copies of the name ending in x stand apart, with the one ending in y and the bare
    // head between them. Merging by the head alone would join all of these, and merging neighbours
    // as they come would miss the pair.
    const std::string index = "<UL>\n" + object("b", "tb") + object(head + "aaax", "ta1") +
                              object(head + "aaay", "tb1") + object(head, "th") +
                              object(head + "aaax", "ta2") + "</UL>\n";
    const std::string page = PageWithBudget(index, false, SortedRecords::kDefaultBudget);
    EXPECT_EQ(PageWithBudget(index, false, 4096), page);
    const std::size_t h = page.find(">th<"), a1 = page.find(">ta1<"), a2 = page.find(">ta2<"),
                      b1 = page.find(">tb1<"), b = page.find(">tb<");
    ASSERT_NE(a2, std::string::npos);
    EXPECT_LT(h, a1);  // the head alone first
    EXPECT_LT(a1, a2);
    // No list item opens between the two topics, so both stand under the same keyword.
    EXPECT_EQ(page.substr(a1, a2 - a1).find("<li id="), std::string::npos);  // one keyword
    // The name ending in y may come before or after the pair, but not between its topics. Which of
    // the two it is stays open here.
    EXPECT_TRUE(b1 < a1 || b1 > a2);
    EXPECT_LT(std::max(a2, b1), b);
}

// Values longer than the reader's budget are read a slice at a time and the rest of their text kept in
// a scratch file; the page must not tell.
struct LongValueCase {
    // Printed when a comparison fails, to tell which case it was.
    const char *what;
    std::string index;
    // Left empty, no encoding is passed and the converter has to find it out from the bytes.
    std::optional<std::string> encoding;
};

// Appends whole copies until the length is reached, so the result may run past it but never ends
// inside a character or a reference. "dir/" for 5000 bytes gives 1250 copies. The text must not be
// empty, or the loop would not end.
std::string Repeated(std::string_view text, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out.append(text);
    return out;
}

// The first Name is the keyword, the second the title of its topic, and Local the topic's target.
// The texts go in unescaped, so references in them reach the converter as references.
std::string ObjectWith(const std::string &name, const std::string &topic, const std::string &target) {
    return "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
           "\"><param name=\"Name\" value=\"" + topic + "\"><param name=\"Local\" value=\"" + target +
           "\"></OBJECT>\n";
}

std::string Listed(const std::string &objects) {
    return "<UL>\n" + objects + "</UL>\n";
}

TEST(Html5Page, ValuesLongerThanTheBudgetGiveTheSameBytesAsHeldWhole) {
    const std::string blanks =
        Repeated("words &amp; more\t  &nbsp; <b>x</b> &eacute;t&#233; \xC3\xA9 ", 20000);
    // The unit is 28 bytes long and the source hands out 1000 bytes at a time. Since 1000 is 35 *
    // 28 + 20, each cut falls 20 bytes further on in the unit, and some cuts land inside a
    // reference.
    const std::string unspaced = Repeated("\xC3\xA9t\xC3\xA9&eacute;&#x4E2D;ab&amp;", 20000);
    const std::string other = blanks + "x";  // the same head, another text
    // In the Shift-JIS texts some characters have 0x7B or 0x5C as their second byte, which alone
    // would be a brace or a backslash in ASCII. A slice that lost track of the lead byte would
    // change the text.
    const std::vector<LongValueCase> cases = {
        {"keyword with blanks and references", Listed(ObjectWith(blanks, "t", "t.htm")), {}},
        {"keyword starting and ending with blanks",
         Listed(ObjectWith("  &nbsp;" + blanks + " \t", "t", "t.htm")),
         {}},
        {"the same long keyword twice merges, another stays apart",
         Listed(ObjectWith(blanks, "t1", "1.htm") + ObjectWith(other, "t2", "2.htm") +
                ObjectWith(blanks, "t3", "3.htm")),
         {}},
        {"long titles alike are labelled",
         Listed(ObjectWith("k", blanks, "1.htm") + ObjectWith("k", blanks, "2.htm")),
         {}},
        {"UTF-8 without a space", Listed(ObjectWith(unspaced, unspaced, "t.htm")), {}},
        {"long target", Listed(ObjectWith("k", "t", Repeated("dir/", 5000) + "t.htm")), {}},
        {"long See Also names, one of them the keyword's own",
         Listed(ObjectWith("k", "t", "t.htm") +
                "<LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + other +
                "\"><param name=\"See Also\" value=\"" + blanks + "\"><param name=\"See Also\" value=\"" +
                other + "\"><param name=\"See Also\" value=\"k\"></OBJECT>\n"),
         {}},
        {"Shift-JIS", Listed(ObjectWith(Repeated("\x93\xfa\x96\x7b\x8c\xea \x83\x5c ", 20000), "t", "t.htm")),
         "shift_jis"},
        {"Shift-JIS guessed from the long text",
         Listed(ObjectWith(Repeated("\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd \x83\x5c ", 20000), "t",
                           "t.htm")),
         {}},
        {"Windows-1252 and its byte references",
         Listed(ObjectWith(Repeated("caf\xE9 &#xE9; &eacute; ", 20000), "t", "t.htm")), "windows-1252"},
    };
    for (const LongValueCase &c : cases) {
        // In small pieces, as a file comes: a value whole in one piece is never put aside.
        const FunctionSource source([&c](const ChunkConsumer &consume) {
            // A value of 20000 bytes is spread over about twenty pieces. The loop starts from the
            // beginning at each call, so the same source can serve both conversions below.
            for (std::size_t at = 0; at < c.index.size(); at += 1000) {
                // The consumer's false ends the delivery early.
                if (!consume(std::string_view(c.index).substr(at, 1000))) return;
            }
        });
        Html5Options options;
        options.indexPath = "long.hhk";
        if (c.encoding) options.encoding.emplace(*c.encoding);
        StringSink whole;
        ConvertSitemapHtml5(source, options, whole);
        // The same options object is used again with one field changed, so the budget is all that
        // sets the two runs apart. At 64 bytes the long values have to be taken in many slices.
        options.valueBudget = 64;
        StringSink sliced;
        ConvertSitemapHtml5(source, options, sliced);
        // The sizes are compared first because two numbers make a readable failure. The texts are
        // then compared as a plain truth value, which keeps pages of many thousand bytes out of
        // the log.
        EXPECT_EQ(sliced.text.size(), whole.text.size()) << c.what;
        EXPECT_TRUE(sliced.text == whole.text) << c.what;
    }
}

TEST(Collation, SortKeysCompareAsTheLanguageSortsAndNestUnderTheirParent) {
    const Collation swedish("sv");
    // Joins the keys of a path from the top keyword down into one string. The parent's key is thus
    // the start of its child's key, and a plain byte comparison puts the parent first.
    const auto key = [&](std::initializer_list<std::string_view> path) {
        std::string k;
        for (const std::string_view text : path) swedish.AppendSortKey(text, k);
        return k;
    };
    EXPECT_LT(key({"zebra"}), key({"\xC3\xA4pple"}));  // ä after z in Swedish
    EXPECT_LT(key({"apple"}), key({"Apple"}));         // lower case first, as the root order has it
    EXPECT_LT(key({"apple"}), key({"apple", "zzz"}));  // a keyword before its sub-keywords
    // Holds only if the end of a level ranks below any text that goes on in the same level.
    // Otherwise "apple pie" would fall between apple and its sub-keywords.
    EXPECT_LT(key({"apple", "zzz"}), key({"apple pie"}));
    // Case variants must have different keys, as equal keys mean one keyword.
    EXPECT_NE(key({"apple"}), key({"Apple"}));
    EXPECT_EQ(key({"e\xCC\x81"}), key({"\xC3\xA9"}));  // canonically equivalent: one keyword
}

// The keywords of a web page in its order, each with the letter heading it stands under.
std::vector<std::string> KeywordsUnderHeadings(const std::string &page) {
    // Reads the markup as plain text without decoding it, which is enough for names free of
    // references. Keywords ahead of the first heading are left out, and a page without headings
    // gives an empty list.
    std::vector<std::string> shown;
    for (std::size_t at = page.find("<h2 id="); at != std::string::npos;) {
        const std::size_t heading = page.find('>', at) + 1;
        // After the last heading this is npos, the largest value, so the last section reaches to
        // the end of the page. The inner loop still ends there, since a failed search gives npos
        // too and that is not less than itself.
        const std::size_t next = page.find("<h2 id=", heading);
        const std::string label = page.substr(heading, page.find('<', heading) - heading);
        for (std::size_t k = page.find("class=\"k\"", heading); k < next;
             k = page.find("class=\"k\"", k + 1)) {
            const std::size_t text = page.find('>', k) + 1;
            shown.push_back(label + " " + page.substr(text, page.find('<', text) - text));
        }
        at = next;
    }
    return shown;
}

TEST(Collation, ABareNameComesBeforeItsLongerRelativesAndPunctuationLedNamesStayUnderSymbols) {
    std::string index = "<UL>\r\n";
    for (const char *keyword : {"print_function", "add_all", "addition", "print()", "_init", "add()",
                                "add_argument", "#define", "Add", "print", "add all"})
        index += std::string("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"") + keyword +
                 "\"><param name=\"Local\" value=\"p.htm\"></OBJECT>\r\n";
    ConvertOptions options;
    options.format = PageFormat::Html5;
    const std::string page = ConvertBytes(options, index + "</UL>\r\n");
    // A blank or an underscore after "add" ranks below a letter, so "add_argument" precedes
    // "addition". "add()" stands before "Add", so the case of the letter counts for more here than
    // the brackets behind the name.
    EXPECT_EQ(KeywordsUnderHeadings(page),
              (std::vector<std::string>{"# #define", "# _init", "A add()", "A Add", "A add all", "A add_all",
                                        "A add_argument", "A addition", "P print", "P print()",
                                        "P print_function"}));
}

struct LabelCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    std::string keyword;
    // True when the keyword is itself a link. A topic may then not be labelled with the keyword's
    // text, as the Fruit case shows.
    bool keywordTaken;
    std::vector<TopicToLabel> topics;
    // One label for each topic, in the order of the topics.
    std::vector<std::string> labels;
};

class LabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, TellsLinksApartNeverEmpty) {
    const LabelCase &c = GetParam();
    EXPECT_EQ(LabelTopics(c.keyword, c.keywordTaken, c.topics), c.labels);
}

// Numbers go only to labels that are still alike or empty, counted among themselves. Two topics on
// a.htm and one with nothing give "a [1]", "a [2]" and "[3]", while the nameless topic beside
// install#a and install#b gets "[1]", though it is the third.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTest,
    testing::Values(LabelCase{"distinct_names_stay",
                              "backup",
                              false,
                              {{"Making", "a.htm"}, {"Restoring", "b.htm"}},
                              {"Making", "Restoring"}},
                    LabelCase{"keyword_name_gives_page_names",
                              "accents",
                              false,
                              {{"accents", "Chapter-3.html#S3.2"}, {"accents", "Section-5.html"}},
                              {"Chapter-3", "Section-5"}},
                    LabelCase{"same_other_name_keeps_it",
                              "backup",
                              false,
                              {{"Overview", "a/one.htm"}, {"Overview", "b/two.htm"}},
                              {"Overview (one)", "Overview (two)"}},
                    LabelCase{"empty_names",
                              "setup",
                              false,
                              {{"", "install.htm"}, {"", "options.htm"}},
                              {"install", "options"}},
                    LabelCase{"no_text_and_no_target_numbered",
                              "setup",
                              false,
                              {{"", "a.htm"}, {"", "a.htm"}, {"", ""}},
                              {"a [1]", "a [2]", "[3]"}},
                    LabelCase{"same_page_fragments",
                              "setup",
                              false,
                              {{"", "install.htm#a"}, {"", "install.htm#b"}, {"", ""}},
                              {"install#a", "install#b", "[1]"}},
                    LabelCase{
                        "topic_named_as_linked_keyword", "Fruit", true, {{"Fruit", "fruit.htm"}}, {"fruit"}},
                    LabelCase{"sphinx_titles_of_one_page",
                              "lexical analysis",
                              false,
                              {{"[0] lexical_analysis.html#index-28", "lexical_analysis.html#index-28"},
                               {"[1] lexical_analysis.html#index-30", "lexical_analysis.html#index-30"}},
                              {"lexical_analysis#index-28", "lexical_analysis#index-30"}},
                    LabelCase{"sphinx_titles",
                              "os.path",
                              false,
                              {{"[0] library/os.path.html#index-2", "library/os.path.html#index-2"}},
                              {"os.path"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LabelTopics, AsksForKnownTitlesFirst) {
    // An empty answer means that the title of the target is not known, and the label is then found
    // without it.
    const TopicTitleLookup titles = [](std::string_view target) -> std::optional<std::string> {
        if (target == "a.htm") return "Accented letters";
        return std::nullopt;
    };
    // The looked-up title already tells the first link from the second, so the second may keep the
    // name it shares with the keyword. Without the lookup both would be called "accents" and have
    // to take page names.
    EXPECT_EQ(LabelTopics("accents", false, {{"accents", "a.htm"}, {"accents", "b.htm"}}, titles),
              (std::vector<std::string>{"Accented letters", "accents"}));
}

TEST(OnlyWorksLocally, DrivesNetworkPathsFileUrlsAndOtherHelpFiles) {
    // A blank before the path, forward slashes after the drive and a scheme in capitals must not
    // hide a local path.
    for (const char *local :
         {"C:\\Program Files\\a.htm", "d:/docs/a.htm", " \\\\server\\share\\a.htm", "FILE:///c:/a.htm"})
        EXPECT_TRUE(OnlyWorksLocally(local, "")) << local;
    // A drive letter and colon with nothing behind them do not count as a path on a drive.
    for (const char *fine : {"a.htm", "sub/a.htm#x", "http://example.org/", "ms-its:other.chm::/a.htm", "c:"})
        EXPECT_FALSE(OnlyWorksLocally(fine, "")) << fine;
    // The second argument names the help file the index belongs to. A link into another help file
    // is local, while one into the same file is not, whatever its folder and whether its name is
    // in capitals.
    EXPECT_TRUE(OnlyWorksLocally("mk:@MSITStore:other.chm::/a.htm", "help/book.chm"));
    EXPECT_FALSE(OnlyWorksLocally("mk:@MSITStore:C:\\x\\BOOK.CHM::/a.htm", "help/book.chm"));
}

// Works the hash out with a separate program, so an error in the project's own SHA-256 cannot
// appear on both sides of the comparison and cancel out. The Base64 step does use the project's
// function.
std::string Sha256Base64ByTheSystem(std::string_view text) {
    // sha256sum (coreutils) gives hex; base64 of its bytes is what the policy names.
    char name[] = "/tmp/quorvel-hash-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so the name has to be a writable array
    // and is valid for the command only after this call.
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(("sha256sum " + std::string(name)).c_str(), "r"),
                                                ::pclose);
    char hex[65] = {};
    // The first 64 characters are the hash in hex, and what follows them is left unread. The array
    // has one zero byte more, which ends the text. Reading comes before the file is removed, as
    // the command opens it in its own time.
    EXPECT_EQ(std::fread(hex, 1, 64, pipe.get()), 64u);
    ::unlink(name);
    std::array<std::uint8_t, 32> digest{};
    // Two hex digits make one byte, so "ff" becomes 255.
    for (std::size_t i = 0; i < 32; ++i)
        digest[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    const auto base64 = Base64(digest);
    return std::string(base64.data(), base64.size());
}

// A browser runs an inline script under such a policy only if the hash of its exact text is
// listed, so the hashes must match the text that goes into the page byte for byte.
TEST(ContentSecurityPolicy, AllowsExactlyThePagesOwnStyleAndScript) {
    PageFrame frame;
    frame.styles = {kPageStyle};
    frame.scripts = {kFilterScript};
    const std::string policy = FramePolicy(frame);
    // The semicolon straight after the hash shows that script-src lists nothing else.
    EXPECT_NE(policy.find("script-src 'sha256-" + Sha256Base64ByTheSystem(kFilterScript) + "';"),
              std::string::npos)
        << policy;
    // The style hash has to be the last source of its directive, with base-uri as the next one.
    EXPECT_NE(policy.find("'sha256-" + Sha256Base64ByTheSystem(kPageStyle) + "'; base-uri"),
              std::string::npos)
        << policy;
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    // Rules out 'unsafe-inline' and 'unsafe-eval' in any directive.
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
}

TEST(DefaultTitle, NamesTheFileNotItsFolderAndStandardInputByNothing) {
    const std::string index =
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"k\"></OBJECT></UL>";
    test::TempFolder folder;
    const std::string path = folder.Write("x.hhk", index);
    // The converter is given the full path. The closing tag right behind the name and the word
    // "from" right before it leave no room for a folder.
    EXPECT_NE(test::RunHhk2Html({"--format=html5", path})
                  .out.find("<title>Generated HTML Index from x.hhk</title>"),
              std::string::npos);
    EXPECT_NE(
        test::RunHhk2Html({"--format=html5", "-"}, index).out.find("<title>Generated HTML Index</title>"),
        std::string::npos);
}

// The page's own words follow its language, however it is learnt; English where the table has none.
TEST(PageWords, FollowThePagesLanguage) {
    const auto object = [](const std::string &params) {
        return "<LI><OBJECT type=\"text/sitemap\">" + params + "</OBJECT>\r\n";
    };
    // Pear has to be a keyword of its own for Apple's See Also to become a link, which the
    // expected words ending in "<a" rely on.
    const std::string body =
        "<UL>\r\n" + object("<param name=\"Name\" value=\"Apple\"><param name=\"See Also\" value=\"Pear\">") +
        object("<param name=\"Name\" value=\"Pear\"><param name=\"Local\" value=\"p.htm\">") + "</UL>\r\n";
    const std::string russianHeader =
        "<HEAD><OBJECT type=\"text/site properties\"><param name=\"LCID\" value=\"0x0419\"></OBJECT></HEAD>";
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string head;
        // Pieces of markup that must be somewhere on the page, in any order.
        std::vector<std::string> words;
    };
    // A region without words of its own uses those of its language, as de-CH does. For Chinese the
    // script decides before the region, so zh-Hant-CN is traditional. An unknown language keeps
    // its own lang attribute beside the English words. Russian has separate forms for one, few and
    // many.
    const Case cases[] = {
        {"no language",
         {},
         "",
         {"placeholder=\"Filter keywords\"", "<title>Generated HTML Index from x.hhk</title>",
          "<nav aria-label=\"Letters\">", "See also: <a", "data-none=\"No keyword holds these words.\"",
          "data-one=\"{n} matching keyword\"", "data-other=\"{n} matching keywords\""}},
        {"unknown language", {"--lang=eo"}, "", {"placeholder=\"Filter keywords\"", "lang=\"eo\""}},
        {"german by --lang",
         {"--lang=de-CH"},
         "",
         {"placeholder=\"Stichwörter filtern\"", "<title>HTML-Index, erzeugt aus x.hhk</title>",
          "<nav aria-label=\"Buchstaben\">", "Siehe auch: <a", "data-other=\"{n} passende Stichwörter\""}},
        {"russian by the help's LCID",
         {},
         russianHeader,
         {"placeholder=\"Фильтр ключевых слов\"", "См. также: <a",
          "data-one=\"{n} подходящее ключевое слово\"", "data-few=\"{n} подходящих ключевых слова\"",
          "data-many=\"{n} подходящих ключевых слов\""}},
        {"french",
         {"--lang=fr"},
         "",
         {"Voir aussi\u00a0: <a", "<title>Index HTML généré à partir de x.hhk</title>"}},
        {"japanese", {"--lang=ja"}, "", {"placeholder=\"キーワードを絞り込む\"", "関連項目: <a"}},
        {"simplified chinese", {"--lang=zh-CN"}, "", {"placeholder=\"筛选关键词\""}},
        {"traditional chinese by region", {"--lang=zh-TW"}, "", {"placeholder=\"篩選關鍵字\""}},
        {"traditional chinese by script", {"--lang=zh-Hant-CN"}, "", {"placeholder=\"篩選關鍵字\""}},
        {"korean", {"--lang=ko"}, "", {"<title>x.hhk에서 생성된 HTML 색인</title>", "참고 항목: <a"}},
    };
    test::TempFolder folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, which lets the expected titles name x.hhk
        // throughout.
        const std::string path =
            folder.Write("x.hhk", "<HTML>" + c.head + "<BODY>" + body + "</BODY></HTML>");
        std::vector<std::string> args = {"--format=html5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path);
        const std::string page = test::RunHhk2Html(args).out;
        for (const std::string &word : c.words)
            EXPECT_NE(page.find(word), std::string::npos) << word << "\n" << page;
    }
    // Standard input has no file name, so the translated title must also have a form without one.
    EXPECT_NE(test::RunHhk2Html({"--format=html5", "--lang=sv", "-"}, "<UL></UL>")
                  .out.find("<title>Genererat HTML-register</title>"),
              std::string::npos);
    EXPECT_NE(test::RunHhk2Html({"--format=html5", "--lang=it", "-"}, "<UL></UL>")
                  .out.find("<p>Questo indice non ha voci.</p>"),
              std::string::npos);
}

// Keywords named as the page's own elements, or as a letter, take other ids, and a See Also to them
// leads to them.
TEST(KeywordIds, NeverTakeThePagesOwn) {
    std::string index = "<UL>\r\n";
    // Apple is there to bring up the heading for A, whose id is the one that "Letter A" would
    // otherwise get.
    for (const char *name : {"Filter", "status", "Letter A", "Apple"}) {
        index += "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + std::string(name) +
                 "\"><param name=\"Local\" value=\"a.htm\"></OBJECT>\r\n";
    }
    // The See Also names differ from the keywords in case. They must still find them, and the link
    // shows the spelling of the See Also: the text "filter" leads to the keyword "Filter".
    index +=
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Links\">"
        "<param name=\"See Also\" value=\"filter\"><param name=\"See Also\" value=\"Status\">"
        "</OBJECT>\r\n</UL>\r\n";
    const std::string page = test::RunHhk2Html({"--format=html5", "-"}, index).out;
    // The first three belong to the page and keep the plain ids, the next three are the keywords
    // with a number added, and the last two are links that must follow the keywords to their new
    // ids.
    for (const char *own :
         {"<input type=\"search\" id=\"filter\"", "<p id=\"status\"", "<h2 id=\"letter-a\">",
          "<li id=\"filter-2\">", "<li id=\"status-2\">", "<li id=\"letter-a-2\">",
          "<a href=\"#filter-2\">filter</a>", "<a href=\"#status-2\">Status</a>"})
        EXPECT_NE(page.find(own), std::string::npos) << own << "\n" << page;
}

}  // namespace
}  // namespace quorvel::html5
