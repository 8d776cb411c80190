// How often the sitemap reader reads its input, and what it keeps: recovery from markup left open
// takes one more reading whatever the input holds, and cross-references are found from See Also
// parameters alone, with keywords' fingerprints waiting in a scratch file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "index/Convert.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapPage.h"
#include "index/sitemap/SitemapReader.h"
#include "index/text/Fingerprint.h"

namespace quorvel {
namespace {

std::string Object(std::string_view name, std::string_view more = {}) {
    return R"(<LI><OBJECT type="text/sitemap"><param name="Name" value=")" + std::string(name) + "\">" +
           std::string(more) + "</OBJECT>\n";
}

// The index in pieces of pieceSize bytes, counting each reading that goes through to the end.
class CountingSource final : public IndexSource {
public:
    CountingSource(std::string_view index, std::size_t pieceSize) : index_(index), pieceSize_(pieceSize) {}
    void Read(const ChunkConsumer &consume) const override {
        for (std::size_t at = 0; at < index_.size(); at += pieceSize_) {
            if (!consume(index_.substr(at, pieceSize_))) return;
        }
        ++readings;
    }
    mutable int readings = 0;

private:
    std::string_view index_;
    std::size_t pieceSize_;
};

// The keywords the reader gives, one line each, and what it says was left open.
class Entries final : public SitemapEntrySink, public WarningSink {
public:
    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) text += std::string(entry.keyword) + "\n";
    }
    void Warn(std::uint64_t line, std::string_view message) override {
        text += std::to_string(line) + ": " + std::string(message) + "\n";
    }
    std::string text;
};

std::string ReadAll(const IndexSource &source) {
    Entries entries;
    SitemapReader(entries, &entries).Read(source);
    return entries.text;
}

std::string Numbered(std::string_view prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

std::string Repeat(int times, std::string_view text) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

struct ReadingCase {
    const char *name;
    std::string index;
    std::string entries;  // as Entries writes them
};

class RecoveryReadings : public testing::TestWithParam<ReadingCase> {};

// However the input is cut into pieces, the reader reads it at most twice and gives the same entries.
TEST_P(RecoveryReadings, ReadsAtMostTwice) {
    const ReadingCase &c = GetParam();
    EXPECT_EQ(ReadAll(BytesSource(c.index)), c.entries);
    for (std::size_t piece = 1; piece <= c.index.size(); ++piece) {
        const CountingSource source(c.index, piece);
        ASSERT_EQ(ReadAll(source), c.entries) << "pieces of " << piece;
        ASSERT_LE(source.readings, 2) << "pieces of " << piece;
    }
}

const std::string kLeft = " opened here is never closed; the rest was read as text\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryReadings,
    testing::Values(
        ReadingCase{"well formed", Object("A") + Object("B"), "A\nB\n"},
        ReadingCase{"eight comments at the start", Repeat(8, "<!--") + Object("A") + Object("B"),
                    Repeat(8, "1: comment" + kLeft) + "A\nB\n"},
        ReadingCase{"more openings than recoveries", Object("A") + Object("B") + Repeat(11, "<a"),
                    "A\nB\n" + Repeat(8, "3: tag" + kLeft) +
                        "3: tag opened here is never closed; the rest was passed over\n"},
        // The quote's recovery leaves its tag open, whose own recovery goes back to before the quote.
        ReadingCase{
            "a quote and then its tag left open",
            Object("A") + "<OBJECT type=text/sitemap><param\r\nname=Name\nvalue='x\r\ny=1",
            "A\n4: quoted value" + kLeft + "2: tag" + kLeft + "2: object with no keyword passed over\n"},
        ReadingCase{"a quote closed, its tag not", Object("A") + "<x y=\"a\" \n z", "A\n2: tag" + kLeft},
        ReadingCase{"a comment, then a quote inside what follows",
                    "<!-- c\n" + Object("A") + "<OBJECT type='text/sitemap'><param name=Name value='B>\n" +
                        Object("C"),
                    "1: comment" + kLeft + "A\n3: quoted value" + kLeft + "'B\nC\n"},
        ReadingCase{"a declaration at the end", Object("A") + "<!DOCTYPE", "A\n2: declaration" + kLeft}),
    [](const testing::TestParamInfo<ReadingCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Inputs strung together from pieces of markup, most of them leaving something open: cut anywhere,
// each gives the entries, warnings and page it gives whole, in at most two readings.
TEST(RecoveryReadings, AnyCutOfMarkupFragmentsReadsAtMostTwice) {
    const std::vector<std::string> fragments = {"<UL>",
                                                "</UL>",
                                                "<LI>",
                                                "<OBJECT type=\"text/sitemap\">",
                                                "</OBJECT>",
                                                "<param name=\"Name\" value=\"A\">",
                                                "<param name=Name value=B>",
                                                "<param name=\"See Also\" value=\"A\">",
                                                "<!--",
                                                "-->",
                                                "<!DOCTYPE",
                                                "<a",
                                                "\"",
                                                "'",
                                                "\n",
                                                "\r\n",
                                                ">",
                                                "<param name=\"Name\" value=\"",
                                                "x y",
                                                "=",
                                                "</",
                                                "<!",
                                                "-"};
    std::uint64_t random = 1;
    const auto next = [&random](std::uint64_t below) {
        random = random * 6364136223846793005u + 1442695040888963407u;
        return (random >> 33) % below;
    };
    for (int input = 0; input < 300; ++input) {
        std::string index;
        for (std::uint64_t n = 1 + next(24); n > 0; --n) index += fragments[next(fragments.size())];
        const std::string whole = ReadAll(BytesSource(index));
        const std::string page = ConvertSitemapBytes(index, "T", "x.hhk");
        for (const std::size_t piece : {1, 2, 3, 7, 16}) {
            const CountingSource source(index, piece);
            ASSERT_EQ(ReadAll(source), whole) << index << " in pieces of " << piece;
            ASSERT_LE(source.readings, 2) << index << " in pieces of " << piece;
            StringSink cut;
            ConvertSitemap(CountingSource(index, piece), "T", "x.hhk", cut);
            ASSERT_EQ(cut.text, page) << index << " in pieces of " << piece;
        }
    }
}

// Recoveries an earlier reading found are acted on as they are reached: one reading, the same entries
// and lines.
TEST(RecoveryReadings, KnownRecoveriesNeedOneReading) {
    const std::string index = "<!-- one\n" + Object("A") + "<!-- two\n" + Object("B");
    Entries first;
    const std::vector<UnclosedAt> recovered = SitemapReader(first, &first).Read(BytesSource(index));
    ASSERT_EQ(recovered.size(), 2u);
    EXPECT_EQ(recovered[1].line, 3u);
    for (std::size_t piece : {1, 5, 64}) {
        Entries again;
        const CountingSource source(index, piece);
        SitemapReader(again, &again).Read(source, recovered);
        EXPECT_EQ(again.text, first.text);
        EXPECT_EQ(source.readings, 1);
    }
}

// The tags a tokenizer tells, each as name, param and value, read in pieces of pieceSize with values
// past budget bytes spilled, and recovered as the reader does.
std::string Tags(std::string_view index, std::size_t pieceSize, std::size_t budget) {
    class Sink final : public SitemapTagSink {
    public:
        void OnTag(const SitemapTag &tag) override {
            text += std::to_string(static_cast<int>(tag.name)) + " " + std::string(tag.param.value_or("-")) +
                    " " + std::string(tag.value.value_or("-")) + "\n";
        }
        void OnUnclosed(UnclosedKind kind, std::uint64_t, bool) override {
            text += "unclosed " + std::to_string(static_cast<int>(kind)) + "\n";
        }
        std::string text;
    } sink;
    SitemapTokenizer tokenizer(sink);
    tokenizer.SetValueBudget(budget);
    const auto feed = [&] {
        for (std::size_t at = 0; at < index.size(); at += pieceSize)
            tokenizer.Feed(index.substr(at, pieceSize));
    };
    feed();
    if (std::vector<UnclosedAt> recoveries = tokenizer.Recoveries(); !recoveries.empty()) {
        tokenizer.Rewind(std::move(recoveries), true);
        feed();
    }
    tokenizer.Finish();
    return sink.text;
}

// Values longer than the budget wait in a scratch file and come back whole with their tag; an
// unclosed quote's value is dropped from there.
TEST(LongValues, SpilledValuesComeBackWhole) {
    const std::string value(100, 'v');
    for (const std::string &index :
         {"<param name=\"Name\" value=\"" + value + "\"><param value='" + value + "' name=" + value + ">",
          "<param name=\"Name\" value=\"" + value + "\"><param name=Local value=\"" + value + "\n<x y=1>",
          "<param name=" + value + " value=" + value + "><param name='" + value + "' value='a'>"}) {
        const std::string expected = Tags(index, index.size(), SitemapTokenizer::kValueBudget);
        for (const std::size_t piece : {1, 7, 64}) {
            EXPECT_EQ(Tags(index, piece, 16), expected) << index << " in pieces of " << piece;
        }
    }
}

// A param's name or an object's type never takes more than its first bytes, in one piece or many:
// a name far longer than any the reader knows stays unknown, and a type's message reads the same.
TEST(LongValues, NamesAndTypesAreHeldOnlyToTheirFirstBytes) {
    const std::string longName(3 * SitemapTokenizer::kMostNameBytes, 'n');
    const std::string kept(SitemapTokenizer::kMostNameBytes, 'n');
    const std::string index = "<param name=\"" + longName + "\" value=\"v\"><param name=" + longName + "x>";
    const std::string expected = "2 " + kept + " v\n2 " + kept + " -\n";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{100}, index.size()}) {
        const std::string tags = Tags(index, piece, 16);
        EXPECT_TRUE(tags == expected) << "in pieces of " << piece << ": " << tags.size() << " bytes";
    }
    struct Said final : WarningSink {
        void Warn(std::uint64_t, std::string_view message) override { messages.emplace_back(message); }
        std::vector<std::string> messages;
    } said;
    ConvertSitemapBytes("<UL><LI><OBJECT type=\"" + longName + "\"></OBJECT></UL>", "", "x.hhk", &said);
    EXPECT_EQ(said.messages.at(0),
              "object of type \"" + Printable(longName, kShownValueBytes) + "\" passed over");
}

// The sitemap page of index read in pieces of pieceSize, with values past budget bytes going through a
// scratch file, and the warnings.
std::string PageOf(std::string_view index, std::size_t pieceSize, std::size_t budget) {
    StringSink page;
    Entries warnings;
    ConvertSitemap(CountingSource(index, pieceSize), "T", "x.hhk", page, &warnings, budget);
    return page.text + warnings.text;
}

// A value that goes to the page from the scratch file is written as the same value held in memory:
// escaped, its line breaks and tabs taken alike, a script target left empty, the switch back to ASCII
// after it, across every cut of slices, and an object of long values given in the same parts.
TEST(LongValues, PageIsTheSameFromTheScratchFile) {
    const std::string filler(300, 'f');
    const std::string part(200 * 1024, 'p');  // two of these fill a part of an object
    const std::string local = "<param name=\"Local\" value=\"";
    const std::string name = "<param name=\"Name\" value=\"";
    const std::string seeAlso = "<param name=\"See Also\" value=\"";
    const std::string longKeyword = "a<b>&amp;\t\"q\"\r\n" + filler + "\x1B$B";
    const std::vector<std::string> indexes = {
        Object(longKeyword, local + "t\tt\r\n" + filler + "<x>.htm\">") + Object("short"),
        Object("k", local + " java\tscript:" + filler + "\">" + name + filler + "\">" + local + filler +
                        "\">" + local + "two.htm\">" + local + "\r\n\t\">"),
        Object("k", local + filler + " \x1B$B\">" + name + "\x1B$B" + filler + "\x1B(B\">"),
        Object(filler + "\t1", seeAlso + filler + " 2\">" + seeAlso + filler + "\n1\">") +
            Object(filler + "\t2") +
            Object("x", "<param name=\"Keyword\" value=\"" + filler + "3\">" + seeAlso + filler + "3\">"),
        Object("parts", local + part + "\">" + name + part + "\">" + local + part + "\">" + name + "n\">" +
                            local + part + "\">" + name + part + "\">"),
        "<OBJECT type=\"text/sitemap\">" + local + part + "\">" + name + part + "\">" + local + "a\">" +
            local + part + "\">" + name + "b\">" + local + part + "\">" + name + part + "\"></OBJECT>\n",
        Object("k", local + "a.htm\">" + name + "open " + filler),
        Object("k", local + "a.htm\">" + "<param name=\"Merge\" value=\"" + filler + "\">"),
        Object("k", "<param name=\"Keyword\" value=\"" + filler + "\">" +
                        "<param name=\"Keyword\" value=\"\t" + filler + "\">"),
    };
    for (const std::string &index : indexes) {
        const std::string expected = PageOf(index, index.size(), SitemapTokenizer::kValueBudget);
        for (const std::size_t piece : {5, 333, 4096}) {
            for (const std::size_t budget : {1, 40, 1000}) {
                EXPECT_EQ(PageOf(index, piece, budget), expected)
                    << index.substr(0, 80) << " in pieces of " << piece << ", budget " << budget;
            }
        }
    }
}

// A name's fingerprint is the same however it is cut into pieces.
TEST(LongValues, FingerprintInPiecesIsTheWholeNames) {
    std::string name;
    for (int i = 0; i < 3000; ++i) name += static_cast<char>('a' + i % 26);
    for (const std::size_t piece : {1, 7, 64, 240, 1024, 5000}) {
        NameFingerprinter fingerprinter;
        for (std::size_t at = 0; at < name.size(); at += piece) fingerprinter.Add(name.substr(at, piece));
        EXPECT_EQ(fingerprinter.Fingerprint(), FingerprintOf(name)) << piece;
    }
    EXPECT_EQ(NameFingerprinter().Fingerprint(), FingerprintOf(""));
}

// Whatever the index holds besides See Also parameters, no cross-reference is found.
TEST(SeeAlsoScan, OnlyRealSeeAlsoParametersCount) {
    for (const std::string &index :
         {"<!-- see also -->\n" + Object("A") + Object("see also"),
          Object("A", "<param name=\"Local\" value=\"see also.htm\">") + Object("B"),
          "<OBJECT type=\"text/site properties\"><param name=\"See Also\" value=\"A\"></OBJECT>" +
              Object("A"),
          "<param name=\"See Also\" value=\"A\">" + Object("A"),
          Object("A", "<param name=\"See Also\" value=\"A\">")}) {
        const CrossReferenceScan scan = FindSeeAlsoAnchors(BytesSource(index));
        EXPECT_TRUE(scan.anchors.Empty()) << index;
    }
    const CrossReferenceScan scan = FindSeeAlsoAnchors(BytesSource(Object("A",
                                                                          "<param name=\"see ALSO\" "
                                                                          "value=\"B\">") +
                                                                   Object("B")));
    EXPECT_EQ(scan.anchors.Find("B"), 1u);
    EXPECT_EQ(scan.anchors.Find("A"), 0u);
}

// Past a block of keywords their fingerprints go to a scratch file, and a name given at the end still
// finds the first keyword; names are numbered in the order first given, counting only those that
// lead somewhere.
TEST(SeeAlsoScan, NamesFindKeywordsAnywhere) {
    constexpr int kKeywords = 40000;
    std::string index;
    for (int i = 0; i < kKeywords; ++i) index += Object(Numbered("K", i));
    index += Object("Last",
                    "<param name=\"See Also\" value=\"K0\"><param name=\"See Also\" value=\"nowhere\">"
                    "<param name=\"See Also\" value=\"K39999\"><param name=\"See Also\" value=\"K0\">");
    const CrossReferenceScan scan = FindSeeAlsoAnchors(BytesSource(index));
    EXPECT_EQ(scan.anchors.Count(), 2u);
    EXPECT_EQ(scan.anchors.Find("K0"), 1u);
    EXPECT_EQ(scan.anchors.Find("K39999"), 2u);
    EXPECT_EQ(scan.anchors.Find("nowhere"), 0u);
    EXPECT_EQ(scan.anchors.Find("K1"), 0u);
}

// Past the budget of names, what each heading and See Also line carries is worked out on disk in
// sorted runs: the page is the one the names held in memory give.
TEST(SeeAlsoScan, NamesPastTheBudgetGiveThePageOfNamesHeld) {
    const auto seeAlso = [](const std::string &name) {
        return "<param name=\"See Also\" value=\"" + name + "\">";
    };
    std::string chain;  // each keyword sees the one before it, as well as names given before their keyword
    for (int i = 0; i < 3000; ++i) {
        std::string more = seeAlso(Numbered("K", i - 1)) + seeAlso(Numbered("nowhere ", i % 7));
        if (i % 5 == 0) more += seeAlso(Numbered("K", i + 40)) + seeAlso(Numbered("K", i + 40));
        chain += Object(Numbered("K", i), more);
        if (i % 11 == 0) chain += Object(Numbered("K", i / 2), "<param name=\"Local\" value=\"again.htm\">");
    }
    const std::string longName(5000, 'L');
    const std::vector<std::string> indexes = {
        "<UL>\n" + chain + "</UL>\n",
        // Recovered markup: an unclosed comment first, a quote never closed at the end.
        "<!--<UL>\n" + chain + Object(longName, seeAlso(longName) + seeAlso("K7")) +
            Object("Z", seeAlso(longName)) +
            "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"open",
    };
    for (const std::string &index : indexes) {
        StringSink held;
        ConvertSitemap(CountingSource(index, 4096), "T", "x.hhk", held, nullptr, 1000);
        ASSERT_NE(held.text.find("id=\"k2999\""), std::string::npos);
        for (const std::size_t budget : {std::size_t{1}, std::size_t{5000}}) {
            StringSink worked;
            ConvertSitemap(CountingSource(index, 4096), "T", "x.hhk", worked, nullptr, 1000, budget);
            EXPECT_TRUE(worked.text == held.text) << budget;
        }
    }
}

// Many names: the table grows and keeps every number.
TEST(SeeAlsoScan, ManyNamesKeepTheirNumbers) {
    SeeAlsoAnchors anchors;
    for (int i = 0; i < 5000; ++i) anchors.Add(Numbered("name ", i));
    anchors.Add("name 7");
    EXPECT_EQ(anchors.Count(), 5000u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(anchors.Find(Numbered("name ", i)), i + 1u);
    EXPECT_EQ(anchors.Find("name 5000"), 0u);
}

}  // namespace
}  // namespace quorvel
