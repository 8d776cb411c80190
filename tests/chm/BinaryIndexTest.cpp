// The binary keyword index and the topic table: pages read from them where a compiled file holds no
// .hhk or an empty one, titles filled from the table, and damaged indexes that fail with a reason.
#include <gtest/gtest.h>

#include <functional>

#include "BinaryIndexBuilder.h"
#include "RunHhk2Html.h"
#include "TestFiles.h"
#include "index/chm/BinaryIndex.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/TopicTable.h"

namespace quorvel::chm {
namespace {

namespace fs = std::filesystem;
using test::BinaryEntry;
using test::BinaryIndexLayout;
using test::BinaryTopic;
using test::BuildBinaryIndex;
using test::BuildChm;
using test::BuildTopicTable;
using test::ChmEntry;
using test::ChmFixture;
using test::Repacked;
using test::RunHhk2Html;
using test::RunResult;

// A small help of three topics and a binary index only: the keyword Backups (two topics) with the
// sub-keyword restoring, and See Also from Saving to Backups.
const std::vector<BinaryTopic> kTopics = {
    {"Making a backup", "tasks/backup.htm"}, {"Restoring", "tasks/restore.htm"}, {"", "tasks/untitled.htm"}};
// The numbers in braces index kTopics, so Backups leads to "Making a backup" and to the untitled
// topic. A sub-keyword is stored with its parent's words: "Backups, " is 9 characters long, so the
// words of level 1 start at 9. An entry with see-also text has no topics, because the builder
// writes one or the other.
const std::vector<BinaryEntry> kEntries = {
    {u"Backups", 0, 0, {0, 2}, {}},
    {u"Backups, restoring", 1, 9, {1}, {}},
    {u"Saving", 0, 0, {}, u"Backups"},
};

// Packs an index with its topic table and a system record but no .hhk, so the keywords can come
// only from the binary index. The lcid here goes into the system record and is separate from the
// one in the index header.
std::string BinaryHelp(const std::string &btree, std::uint32_t lcid = 0x409,
                       const std::vector<BinaryTopic> &topics = kTopics) {
    std::vector<ChmEntry> files = BuildTopicTable(topics);
    files.push_back({"/$WWKeywordLinks/BTree", btree, {}});
    files.push_back({"/#SYSTEM", test::SystemRecordWithLcid(lcid), {}});
    files.push_back({"/tasks/backup.htm", "<p>backup</p>", {}});
    return BuildChm(files);
}

// Overwrites width bytes with value, lowest byte first: value 7 with width 4 writes 07 00 00 00.
// It works on a copy, and at() throws if an offset lies outside the stream, so a wrong offset
// cannot pass unnoticed.
std::string Patched(std::string bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
    return bytes;
}

// The classic page titled "Index", of lines that each end in CR LF.
std::string Page(std::initializer_list<std::string_view> lines) {
    std::string page =
        "<html>\r\n<body>\r\n\r\n<p align=\"center\"><font size=\"5\"><b>Index</b></font></p>\r\n\r\n";
    // An empty string gives the blank line that separates one top-level keyword from the next.
    for (const std::string_view line : lines) page.append(line).append("\r\n");
    return page + "\r\n</body>\r\n</html>\r\n";
}
std::string Keyword(std::string_view text) {
    return "<p align=\"left\"><font size =\"4\"><b>" + std::string(text) + "</b></font></p>";
}
// Level 1 indents by 3 non-breaking spaces and each further level adds 4. A link under a
// sub-keyword is at level 3, so it gets 3 + 4 + 4 = 11, four more than the 7 before the
// sub-keyword itself. Target and title must already be escaped.
std::string Link(std::string_view target, std::string_view title, int level = 1) {
    std::string indent = "&nbsp;&nbsp;&nbsp;";
    for (int i = 1; i < level; ++i) indent += "&nbsp;&nbsp;&nbsp;&nbsp;";
    return "<p align=\"left\">" + indent + " <a href=\"" + std::string(target) + "\">" + std::string(title) +
           "</a></p>";
}

// chmcmd titles each topic of its binary index with the keyword that first names it.
const std::string kLexiconPage = Page(
    {Keyword("Alpha"), Link("pages/alpha.htm", "Alpha"), "", Keyword("Beta"), Link("pages/beta.htm", "Beta"),
     "<p align=\"left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; gamma</p>",
     Link("pages/gamma.htm", "gamma", 3), "", Keyword("Salt and pepper"), Link("pages/alpha.htm", "Alpha"),
     Link("pages/gamma.htm", "gamma"), "", Keyword("Smorgasbord"), Link("pages/start.htm", "Smorgasbord")});

// What kEntries must become, however it is split into blocks. Backups alone carries an id, since
// the see-also under Saving points to it. The topic without a title shows its file name, and the
// sub-keyword shows only the words from offset 9 on.
const std::string kSmallPage =
    Page({"<p align=\"left\" id=\"k1\"><font size =\"4\"><b>Backups</b></font></p>",
          Link("tasks/backup.htm", "Making a backup"), Link("tasks/untitled.htm", "tasks/untitled.htm"),
          "<p align=\"left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; restoring</p>",
          Link("tasks/restore.htm", "Restoring", 3), "", Keyword("Saving"),
          "<p align=\"left\">&nbsp;&nbsp;&nbsp; See also: <a href=\"#k1\">Backups</a></p>"});

// The .hhk inside lexicon.chm leaves two titles empty; the topic table has them.
const std::string kLexiconHhkPage =
    Page({Keyword("Alpha"), Link("pages/alpha.htm", "Alpha"), "", Keyword("Beta"),
          Link("pages/beta.htm", "About beta"),
          "<p align=\"left\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; gamma</p>",
          Link("pages/gamma.htm", "gamma", 3), "", Keyword("Salt and pepper"),
          Link("pages/alpha.htm", "Seasoning"), Link("pages/gamma.htm", "More seasoning"), "",
          Keyword("Smorgasbord"), Link("pages/start.htm", "Start")});

// Offsets in an index of kEntries written one entry a block: the header, then blocks of 2048 bytes.
constexpr std::size_t kBlock0 = 0x4C, kBlock1 = kBlock0 + 2048;
// Three entries then make three blocks, so the reader has to follow the links between blocks,
// which the default of 64 entries a block never needs for this index.
const BinaryIndexLayout kOneABlock{.entriesPerBlock = 1};

// The gap after "hhk2html: " is where the test puts the path of the compiled file, which is not
// known until the scratch folder exists.
std::string Damaged(const char *what) {
    return std::string("hhk2html: : damaged binary keyword index (") + what + ")\n";
}

// The file is made by a function, so fixtures are read and indexes built only when the case runs.
struct PageCase {
    const char *name;
    std::function<std::string()> build;
    std::vector<std::string> args;
    std::string expected;  // the page, or the message on standard error with status 1
};
// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const PageCase &c, std::ostream *out) {
    *out << c.name;
}

class BinaryIndexPage : public testing::TestWithParam<PageCase> {};

TEST_P(BinaryIndexPage, ReadsTheKeywordsOrSaysWhatIsDamaged) {
    const PageCase &c = GetParam();
    test::TempFolder scratch;
    const std::string chm = scratch.Write("book.chm", c.build());
    std::vector<std::string> args{"-t", "Index"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(chm);
    const RunResult result = RunHhk2Html(args);
    // A page starts with "<html>", so this prefix is enough to tell an expected message from an
    // expected page.
    if (c.expected.starts_with("hhk2html: ")) {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.expected.substr(0, 10) + chm + c.expected.substr(10));  // after "hhk2html: "
        // A damaged index must leave standard output empty, with no part of a page written before
        // the damage was found.
        EXPECT_EQ(result.out, "");
    } else {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.expected);
    }
}

// Case names become test names, so they must be unique and use only letters, digits and
// underscores. The damage cases patch fields where the builder puts them: signature at 0, block
// size at 4, last listing block at 0x1A; within a block, free space at 0, entry count at 2,
// previous block at 4. The looping chain comes from block 1 naming itself as its previous block.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryIndexPage,
    testing::Values(
        PageCase{"chmcmd_without_its_hhk",
                 [] { return Repacked("lexicon.chm", "/lexicon.hhk"); },
                 {},
                 kLexiconPage},
        PageCase{"chmcmd_with_an_empty_hhk",
                 [] { return Repacked("lexicon.chm", "/lexicon.hhk", "<HTML><BODY></BODY></HTML>"); },
                 {},
                 kLexiconPage},
        PageCase{"empty_titles_filled_from_the_topic_table",
                 [] { return test::ReadBytes(ChmFixture("lexicon.chm")); },
                 {},
                 kLexiconHhkPage},
        PageCase{"sub_keyword_see_also_untitled_topic",
                 [] { return BinaryHelp(BuildBinaryIndex(kEntries)); },
                 {},
                 kSmallPage},
        PageCase{"one_entry_a_block",
                 [] { return BinaryHelp(BuildBinaryIndex(kEntries, kOneABlock)); },
                 {},
                 kSmallPage},
        PageCase{"japanese_in_code_page_932",
                 [] {
                     // The keyword is stored as UTF-16 but the title as bytes of the code page.
                     // Both must end as the same references: 0x7D22 is 32034 and 0x5F15 is 24341.
                     return BinaryHelp(BuildBinaryIndex({{u"\u7D22\u5F15", 0, 0, {0}, {}}},
                                                        {.codePage = 932, .lcid = 0x411}),
                                       0x411, {{"\x8D\xF5\x88\xF8", "a.htm"}});
                 },
                 {},
                 Page({Keyword("&#32034;&#24341;"), Link("a.htm", "&#32034;&#24341;")})},
        PageCase{"code_page_from_the_language",
                 [] {
                     // The index header gives code page 0 and keeps the default lcid 0x409, so the
                     // Cyrillic title can be decoded only by way of the 0x419 in the system
                     // record. The keyword checks that markup characters are escaped.
                     return BinaryHelp(BuildBinaryIndex({{u"A<B & \"C\"", 0, 0, {0}, {}}}, {.codePage = 0}),
                                       0x419, {{"\xCF\xF0\xE8\xE2\xE5\xF2", "a.htm"}});
                 },
                 {},
                 Page({Keyword("A&lt;B &amp; &quot;C&quot;"),
                       Link("a.htm", "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;")})},
        PageCase{"shorter_than_its_header",
                 [] { return BinaryHelp(";)abc"); },
                 {},
                 Damaged("shorter than its header")},
        PageCase{"bad_signature",
                 [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries), 0, 0, 2)); },
                 {},
                 Damaged("bad signature")},
        PageCase{"no_block_size",
                 [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries), 4, 0, 2)); },
                 {},
                 Damaged("bad block size")},
        PageCase{"last_block_past_the_end",
                 [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries), 0x1A, 7, 4)); },
                 {},
                 Damaged("a block number past its end")},
        PageCase{
            "chain_that_loops",
            [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries, kOneABlock), kBlock1 + 4, 1, 4)); },
            {},
            Damaged("its chain of blocks loops")},
        PageCase{"more_free_space_than_the_block",
                 [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries), kBlock0, 0xFFFF, 2)); },
                 {},
                 Damaged("a block claims more free space than it has")},
        PageCase{"more_entries_than_written",
                 [] { return BinaryHelp(Patched(BuildBinaryIndex(kEntries), kBlock0 + 2, 50, 2)); },
                 {},
                 Damaged("an entry runs past the end of its block")},
        PageCase{"more_topics_than_the_block_holds",
                 // Backups: 16 bytes of text, then the flags, the character index and a 0.
                 [] {
                     // The 12 bytes of block header, 16 of text and 12 of fixed fields lead to the
                     // topic count. At 4 bytes a topic, 0x40000000 topics take 2^32 bytes, which
                     // is 0 in 32 bits, so a size check that multiplied in 32 bits would let the
                     // count through.
                     return BinaryHelp(
                         Patched(BuildBinaryIndex(kEntries), kBlock0 + 12 + 16 + 12, 0x40000000, 4));
                 },
                 {},
                 Damaged("an entry names more topics than its block holds")},
        PageCase{"topic_past_the_table",
                 [] {
                     // The table's three topics are numbered 0 to 2, so 3 is the first number past
                     // it.
                     return BinaryHelp(BuildBinaryIndex({{u"A", 0, 0, {3}, {}}}));
                 },
                 {},
                 Damaged("topic 3 of a table of 3")}),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// A plain test that shares only its suite name with the table above, whose cases run under the
// prefix "Table/".
TEST(BinaryIndexPage, Html5ShowsTheTextDecoded) {
    test::TempFolder scratch;
    const std::string chm = scratch.Write(
        "book.chm", BinaryHelp(BuildBinaryIndex({{u"\u7D22\u5F15", 0, 0, {0}, {}}}, {.codePage = 932}), 0x411,
                               {{"\x8D\xF5\x88\xF8 A", "a.htm"}}));
    const RunResult result = RunHhk2Html({"--format=html5", chm});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(">\u7D22\u5F15<"), std::string::npos) << result.out;
    // The ASCII letter after the two-byte characters shows that decoding returns to single bytes
    // within one title.
    EXPECT_NE(result.out.find(">\u7D22\u5F15 A</a>"), std::string::npos) << result.out;
}

// Streams whose offsets lead past their ends give topics without a title or a file, never a read
// outside them.
TEST(TopicTable, OffsetsAreCheckedAndNamesMatchAsTheViewerMatchesThem) {
    std::string topics;
    // Appends one 16-byte record. The url value is a byte offset into #URLTBL, whose entries take
    // 12 bytes, so 0, 12 and 24 name its first three entries.
    const auto topic = [&topics](std::uint32_t title, std::uint32_t url) {
        test::PutLe(topics, 0, 4);
        test::PutLe(topics, title, 4);
        test::PutLe(topics, url, 4);
        test::PutLe(topics, 6, 4);
    };
    topic(1, 0);            // "Intro", intro.htm#top
    topic(0xFFFFFFFF, 12);  // no title, the name cut off by the end of #URLSTR
    topic(500, 500);        // both past their streams
    topic(7, 24);           // the title cut off by the end of #STRINGS; a #URLSTR offset past its end
    std::string urlTable, urlStrings(1, '\0');
    // The first string record starts at 1, after the leading zero byte. It takes 8 bytes and then
    // "intro.htm#top" with its terminator, 14 more, so the second starts at 23. The third offset,
    // 1000, is past the end.
    for (const std::uint32_t at : {1u, 1u + 8 + 14, 1000u}) {
        test::PutLe(urlTable, 0, 8);
        test::PutLe(urlTable, at, 4);
    }
    urlStrings += std::string(8, '\0') + "intro.htm#top" + '\0' + std::string(8, '\0') + "cut.htm";
    // The two extra bytes make the stream 66 long, and an incomplete record must not count as a
    // topic. The length of the titles is passed because the literal starts with a zero byte, which
    // would otherwise end it at once.
    const TopicTable table(topics + "\x01\x02", std::string("\0Intro\0Tail", 12), urlTable, urlStrings);

    ASSERT_EQ(table.Size(), 4u);
    const std::pair<std::string, std::string> expected[] = {
        {"Intro", "intro.htm#top"}, {"", "cut.htm"}, {"", ""}, {"Tail", ""}};
    // Topics with bad offsets keep their places as empty entries, because an index refers to
    // topics by number.
    for (std::uint32_t i = 0; i < table.Size(); ++i) {
        EXPECT_EQ(table.At(i)->title, expected[i].first) << i;
        EXPECT_EQ(table.At(i)->local, expected[i].second) << i;
    }
    EXPECT_FALSE(table.At(4));
    // Matches the stored "intro.htm#top": a leading slash, the case of letters and the part after
    // # make no difference.
    EXPECT_EQ(table.TitleOf("/INTRO.htm#other"), "Intro");
    // An untitled topic and an empty table both answer with an empty string, so a caller cannot
    // tell them apart by the title.
    EXPECT_EQ(table.TitleOf("cut.htm"), "");
    EXPECT_EQ(TopicTable().TitleOf("intro.htm"), "");
}

}  // namespace
}  // namespace quorvel::chm
