/*
 * Checks that a help index becomes the same classic HTML page by whichever route its bytes arrive.
 * The streaming converter is compared with a staged route that builds records, then an entry
 * table, then page lines, and one page is also spelled out in full. With that page fixed, the
 * other tests reuse the same sample index and vary its line ends, the place where it is cut in
 * two, or its source. The last part wraps a source in a counter to check how many passes over the
 * index each reader makes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "TempFolder.h"
#include "index/Convert.h"
#include "index/exact/ExactPage.h"
#include "index/source/IndexSource.h"

namespace quorvel {
namespace {

using test::ClassicHeader;
using test::CrLf;
using test::Local;
using test::Name;

// Runs the stages one by one, each on the complete result of the one before. Passing table.size()
// asks for the page of all entries.
std::string StagedPage(std::string_view bytes, std::string_view title, std::string_view path) {
    const EntryTable table = BuildEntryTable(ReadIndexRecordsFromBytes(bytes));
    return JoinPageLines(ComposeIndexPage(table, table.size(), title, path));
}

// A classic file: the first object sits within the six unclassified records, so "First" is missing.
const std::string kClassic = ClassicHeader() + CrLf({"\t<LI> <OBJECT type=\"text/sitemap\">",
                                                     "\t\t" + Name("First"),
                                                     "\t\t" + Name("First topic"),
                                                     "\t\t" + Local("first.htm"),
                                                     "\t\t</OBJECT>",
                                                     "\t<LI> <OBJECT type=\"text/sitemap\">",
                                                     "\t\t" + Name("Second"),
                                                     "\t\t" + Name("One"),
                                                     "\t\t" + Local("one.htm"),
                                                     "\t\t" + Name("Two"),
                                                     "\t\t" + Local("two.htm"),
                                                     "\t\t</OBJECT>",
                                                     "\t<UL>",
                                                     "\t\t<LI> <OBJECT type=\"text/sitemap\">",
                                                     "\t\t\t" + Name("Sub"),
                                                     "\t\t\t" + Name("Sub topic"),
                                                     "\t\t\t" + Local("sub.htm"),
                                                     "\t\t\t</OBJECT>",
                                                     "\t</UL>",
                                                     "</UL>",
                                                     "</BODY></HTML>"});

// The literal page is needed besides the comparison, since both routes could agree on the same
// mistake. It also fixes the indents: 3 non-breaking spaces before a topic, 7 before the nested
// "Sub" and 11 before its topic, four more for each step.
TEST(Convert, StreamGivesTheStagedPageByteForByte) {
    const std::string page = ConvertIndexBytes(kClassic, "", "C:\\help\\index.hhk");
    EXPECT_EQ(page, StagedPage(kClassic, "", "C:\\help\\index.hhk"));
    EXPECT_EQ(
        page,
        CrLf({
            "<html>",
            "<body>",
            "",
            R"(<p align="center"><font size="5"><b>Generated HTML Index from C:\help\index.hhk</b></font></p>)",
            "",
            R"(<p align="left"><font size ="4"><b>Second</b></font></p>)",
            R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="one.htm">One</a></p>)",
            R"(<p align="left">&nbsp;&nbsp;&nbsp; <a href="two.htm">Two</a></p>)",
            R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; Sub</p>)",
            R"(<p align="left">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href="sub.htm">Sub topic</a></p>)",
            "",
            "</body>",
            "</html>",
        }));
}

// kClassic with each CR LF replaced as told by ends, taken in turn.
std::string WithLineEnds(std::initializer_list<std::string_view> ends) {
    std::string bytes;
    std::size_t k = 0;
    // The k-th line end becomes ends[k % size], so with five ends the sixth line takes the first
    // again; ends must not be empty. Copying stops at the last CR LF, so the result closes with a
    // replaced line end, and the case without a final one can drop exactly one character.
    for (std::size_t at = 0, next; (next = kClassic.find("\r\n", at)) != std::string::npos;
         at = next + 2, ++k)
        bytes.append(kClassic, at, next - at).append(*(ends.begin() + k % ends.size()));
    return bytes;
}

TEST(Convert, EveryKindOfLineEndGivesTheSamePage) {
    const std::string page = ConvertIndexBytes(kClassic, "T", "p");
    const struct {
        const char *name;
        std::string index;
    } cases[] = {
        {"LF", WithLineEnds({"\n"})},
        {"CR", WithLineEnds({"\r"})},
        {"mixed", WithLineEnds({"\n", "\r\n", "\r", "\n", "\r"})},
        {"LF, no line end at the end", WithLineEnds({"\n"}).substr(0, WithLineEnds({"\n"}).size() - 1)},
    };
    // Both routes are checked, as each has to split lines by itself. The 5 stands where StagedPage
    // passes table.size(); the page shows five entries: Second, One, Two, Sub and Sub topic.
    for (const auto &c : cases) {
        EXPECT_EQ(ConvertIndexBytes(c.index, "T", "p"), page) << c.name;
        EXPECT_EQ(
            JoinPageLines(ComposeIndexPage(BuildEntryTable(ReadIndexRecordsFromBytes(c.index)), 5, "T", "p")),
            page)
            << c.name;
    }
}

TEST(Convert, AnIndexThatGivesNoEntriesIsToldOf) {
    struct Collect final : WarningSink {
        void Warn(std::uint64_t line, std::string_view message) override {
            text += std::to_string(line) + ": " + std::string(message) + "\n";
        }
        // Every warning is appended, so a second or repeated one makes the comparison fail as
        // well.
        std::string text;
    };
    // A wholly empty index gives no warning, while a single end-of-file byte does; the two must
    // not be treated alike.
    const struct {
        const char *name;
        std::string index;
        std::string warnings;
    } cases[] = {
        {"shorter than the header", CrLf({"<HTML>", "<BODY>"}), "0: no entries found; the page is empty\n"},
        {"only an end-of-file byte", "\x1A", "0: no entries found; the page is empty\n"},
        {"empty", "", ""},
        {"with entries", kClassic, ""},
    };
    for (const auto &c : cases) {
        Collect warnings;
        StringSink page;
        ExactConverter converter(page, "T", "p", &warnings);
        converter.Feed(c.index);
        // That there are no entries is certain only once the input has ended, so the warnings are
        // read after Finish.
        converter.Finish();
        EXPECT_EQ(warnings.text, c.warnings) << c.name;
    }
}

TEST(Convert, PieceBoundariesDoNotChangeThePage) {
    const std::string whole = ConvertIndexBytes(kClassic, "T", "p");
    // Both ends are included, so the first or the second piece is empty once. The cuts between
    // also fall inside tags and between CR and LF, where the converter must carry its state over
    // to the next Feed.
    for (std::size_t cut = 0; cut <= kClassic.size(); ++cut) {
        StringSink page;
        ExactConverter converter(page, "T", "p");
        converter.Feed(std::string_view(kClassic).substr(0, cut));
        converter.Feed(std::string_view(kClassic).substr(cut));
        converter.Finish();
        // Stops at the first bad cut, which keeps one defect from being reported for nearly every
        // position.
        ASSERT_EQ(page.text, whole) << "cut at " << cut;
    }
}

TEST(Convert, FileStreamsLikeBytesAndFailsWithReason) {
    const test::TempFolder folder;
    const std::string path = folder.Write("index.hhk", kClassic);
    StringSink page;
    ConvertExact(FileSource(path), "", path, page);
    // The same path is passed to both, because the heading of the page names it.
    EXPECT_EQ(page.text, ConvertIndexBytes(kClassic, "", path));
    std::filesystem::remove(path);

    StringSink none;
    // The source is built inside the macro, so the error counts whether it comes from opening or
    // from reading the removed file.
    EXPECT_THROW(ConvertExact(FileSource(path), "", path, none), IndexReadError);
}

// How often a conversion reads its index, and how much of it: each pass costs a whole read of a large
// file, so a pass run when nothing needs it shows here rather than only in a benchmark.
struct ReadCountCase {
    const char *name;
    IndexReader reader;
    std::string index;
    int reads;           // calls of the source's Read
    int wholeReadsOfIt;  // bytes handed over, in sizes of the index
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// ReadCountCase; failures then show the name.
void PrintTo(const ReadCountCase &c, std::ostream *out) {
    *out << c.name;
}

class ReadCount : public testing::TestWithParam<ReadCountCase> {};

TEST_P(ReadCount, ReadsTheIndexOnlyAsOftenAsItNeeds) {
    const ReadCountCase &c = GetParam();
    int reads = 0;
    std::size_t bytes = 0;
    const BytesSource index(c.index);
    // Wraps the in-memory source: each call adds one read, each chunk its size. The consumer's
    // answer is handed back unchanged, so the inner source behaves as it would without the
    // counter.
    const FunctionSource counted([&](const ChunkConsumer &consume) {
        ++reads;
        index.Read([&](std::string_view chunk) {
            bytes += chunk.size();
            return consume(chunk);
        });
    });
    StringSink page;
    Convert({c.reader, PageFormat::Classic, "T", "x.hhk", std::nullopt, std::nullopt, KeywordOrder::Language},
            counted, page);
    EXPECT_EQ(reads, c.reads);
    // The byte total tells full passes from ones broken off early: three reads must deliver three
    // times the size of the index.
    EXPECT_EQ(bytes, c.wholeReadsOfIt * c.index.size());
}

// "B" has a reference to "A" in place of a topic. That is what sets this index apart from kClassic
// and costs the sitemap reader its third pass.
const std::string kWithSeeAlso =
    ClassicHeader() + CrLf({"<LI> <OBJECT type=\"text/sitemap\">", Name("A"), Local("a.htm"), "</OBJECT>",
                            "<LI> <OBJECT type=\"text/sitemap\">", Name("B"),
                            "<param name=\"See Also\" value=\"A\">", "</OBJECT>", "</UL>"});

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCount,
    testing::Values(ReadCountCase{"exact reader: one pass", IndexReader::Exact, kWithSeeAlso, 1, 1},
                    // A quick look for the phrase, then the page.
                    ReadCountCase{"sitemap reader without See Also: a look, then the page",
                                  IndexReader::Sitemap, kClassic, 2, 2},
                    // Only then are the keywords that references lead to gathered first.
                    ReadCountCase{"sitemap reader with See Also: one pass more", IndexReader::Sitemap,
                                  kWithSeeAlso, 3, 3}),
    [](const testing::TestParamInfo<ReadCountCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here and needs each name to be
        // unique: "exact reader: one pass" becomes "exact_reader__one_pass".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace quorvel
