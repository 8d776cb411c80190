/*
 * Feeds hand-built record lists to BuildEntryTable and compares the whole resulting row table, so
 * a missing, extra or reordered row fails as much as a wrong field. AfterSix puts each body behind
 * the six leading records the classifier passes over, and Kw and Topic build the expected rows.
 * The cases pin exact behaviour on malformed input as well as on good input, including results
 * that look odd, so a change in the classifier that "improves" one of them shows up here. A
 * separate large test guards against any limit on table size.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "index/exact/EntryTable.h"

namespace quorvel {

// GoogleTest finds PrintTo through the argument's namespace, so it has to sit in quorvel. It must
// also stay outside the unnamed namespace, because EdgeCasesTest.cpp declares the same function
// and links to this definition. A row of kind None prints '-' where the others print their own
// character.
void PrintTo(const EntryRow &row, std::ostream *os) {
    *os << "{" << testing::PrintToString(row.Keyword) << ", " << testing::PrintToString(row.Title) << ", "
        << testing::PrintToString(row.Target) << ", '"
        << (row.Kind == EntryKind::None ? '-' : static_cast<char>(row.Kind)) << "'}";
}

namespace {

using test::Local;
using test::Name;
using K = EntryKind;

// List item and object opener share one record here, so kLi takes up a single place when counting
// look-ahead distances.
constexpr const char *kLi = R"(<LI> <OBJECT type="text/sitemap">)";

// Six records that are never classified, then the body.
IndexRecordList AfterSix(std::initializer_list<std::string> body) {
    // Records 0 to 5 are skipped, so body starts at index 6, the first one that counts. Cases
    // about that limit itself spell out their records without this helper.
    IndexRecordList records(6, "<filler>");
    records.insert(records.end(), body);
    return records;
}

// The title of a keyword row is always empty. A target is expected only when the object holds one
// Name and one Local and no topic of its own.
EntryRow Kw(std::string keyword, K kind = K::Keyword, std::string target = "") {
    return {std::move(keyword), "", std::move(target), kind};
}
// Topic rows carry the fixed text "X" in the Keyword field, not the keyword they belong to; that
// link is given only by row order.
EntryRow Topic(std::string title, std::string target, K kind = K::Topic) {
    return {"X", std::move(title), std::move(target), kind};
}

// The friend PrintTo makes GoogleTest show the case name in its messages instead of dumping the
// records and rows.
struct ClassifyCase {
    const char *name;
    IndexRecordList records;
    EntryTable rows;
    friend void PrintTo(const ClassifyCase &c, std::ostream *os) { *os << c.name; }
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, GivesRows) {
    EXPECT_EQ(BuildEntryTable(GetParam().records), GetParam().rows);
}

// Values are cut by position, not parsed. The Name prefix is 26 characters long, and the last two
// characters are dropped as the closing quote and bracket. With "<LI>" in front, everything moves
// by four, so position 26 falls inside the word value and gives ue="Keyword. Leaving a nested list
// depends on distance too: after a single-topic sub-keyword the </UL> comes four records past its
// Name and is noticed, but after a two-topic one it comes six past, and Top is still filed as a
// sub-keyword.
INSTANTIATE_TEST_SUITE_P(
    Cases, Classify,
    testing::Values(
        ClassifyCase{
            "keyword with two topics",
            AfterSix({kLi, Name("Key"), Name("T1"), Local("a.htm"), Name("T2"), Local("b.htm"), "</OBJECT>"}),
            {Kw("Key"), Topic("T1", "a.htm"), Topic("T2", "b.htm")}},
        ClassifyCase{"each topic completes at its own Local",
                     AfterSix({Name("Key"), Name("T1"), Local("a.htm"), "</OBJECT>", kLi, Name("Next"),
                               Name("T2"), Local("b.htm"), "</OBJECT>"}),
                     {Kw("Key"), Topic("T1", "a.htm"), Kw("Next"), Topic("T2", "b.htm")}},
        ClassifyCase{"Name and Local only is a keyword with a hidden target",
                     AfterSix({Name("Solo"), Local("s.htm"), "</OBJECT>", Name("Next"), Name("T"),
                               Local("n.htm"), "</OBJECT>"}),
                     {Kw("Solo", K::Keyword, "s.htm"), Kw("Next"), Topic("T", "n.htm")}},
        ClassifyCase{
            "records 0 to 5 are never classified",
            {"<a>", "<b>", "<c>", "<d>", "<e>", Name("Lost"), Name("T"), Local("t.htm"), "</OBJECT>"},
            {Kw("T", K::Keyword, "t.htm")}},
        ClassifyCase{"fewer than seven records give nothing", {"1", "2", "3", "4", "5", "6"}, {}},
        ClassifyCase{"single-topic sub-keyword last in its list leaves the list",
                     AfterSix({Name("Top"), Name("T"), Local("t.htm"), "</OBJECT>", "<UL>", kLi, Name("Sub"),
                               Name("S"), Local("s.htm"), "</OBJECT>", "</UL>", kLi, Name("Top2"), Name("T2"),
                               Local("t2.htm"), "</OBJECT>"}),
                     {Kw("Top"), Topic("T", "t.htm"), Kw("Sub", K::SubKeyword),
                      Topic("S", "s.htm", K::SubTopic), Kw("Top2"), Topic("T2", "t2.htm")}},
        ClassifyCase{"two-topic sub-keyword last in its list never leaves it",
                     AfterSix({"<UL>", Name("Sub"), Name("S1"), Local("1.htm"), "</OBJECT>", Name("Sub2"),
                               Name("A"), Local("2.htm"), Name("B"), Local("3.htm"), "</OBJECT>", "</UL>",
                               Name("Top"), Name("T"), Local("t.htm"), "</OBJECT>"}),
                     {Kw("Sub", K::SubKeyword), Topic("S1", "1.htm", K::SubTopic), Kw("Sub2", K::SubKeyword),
                      Topic("A", "2.htm", K::SubTopic), Topic("B", "3.htm", K::SubTopic),
                      Kw("Top", K::SubKeyword), Topic("T", "t.htm", K::SubTopic)}},
        ClassifyCase{"list opener on a parameter line counts first",
                     AfterSix({"<UL>" + Name("Sub"), Name("S"), Local("s.htm"), "</OBJECT>"}),
                     {Kw(R"(ue="Sub)", K::SubKeyword), Topic("S", "s.htm", K::SubTopic)}},
        ClassifyCase{"lower-case list opener is not a list",
                     AfterSix({"<ul>", Name("K"), Name("T"), Local("t.htm"), "</OBJECT>"}),
                     {Kw("K"), Topic("T", "t.htm")}},
        ClassifyCase{"lower-case object closer swallows the next object",
                     AfterSix({Name("A"), Name("T"), Local("a.htm"), "</object>", Name("B"), Name("U"),
                               Local("b.htm"), "</OBJECT>"}),
                     {Kw("A"), Topic("T", "a.htm"), Topic("B", ""), Topic("U", "b.htm")}},
        ClassifyCase{"object closer with a trailing blank swallows too",
                     AfterSix({Name("A"), Name("T"), Local("a.htm"), "</OBJECT> ", Name("B"), Name("U"),
                               Local("b.htm"), "</OBJECT>"}),
                     {Kw("A"), Topic("T", "a.htm"), Topic("B", ""), Topic("U", "b.htm")}},
        ClassifyCase{
            "parameter in capitals is ignored",
            AfterSix({R"(<PARAM NAME="Name" VALUE="A">)", Name("K"), Name("T"), Local("t.htm"), "</OBJECT>"}),
            {Kw("K"), Topic("T", "t.htm")}},
        ClassifyCase{"empty Name leaves the keyword to the next Name",
                     AfterSix({Name(""), Name("T"), Local("t.htm"), "</OBJECT>"}),
                     {Kw("T", K::Keyword, "t.htm")}},
        ClassifyCase{"values drop the last two characters wherever they end",
                     AfterSix({Name("K") + "  ", Name("T"), Local("t.htm") + "\t", "</OBJECT>"}),
                     {Kw("K\">"), Topic("T", "t.htm\"")}},
        ClassifyCase{"text before the prefix shifts the value",
                     AfterSix({"<LI>" + Name("Keyword"), Name("T"), Local("t.htm"), "</OBJECT>"}),
                     {Kw(R"(ue="Keyword)"), Topic("T", "t.htm")}},
        ClassifyCase{"Local and closer on one line do not complete the row",
                     AfterSix({Name("K"), Name("T"), Local("t.htm") + "</OBJECT>", Name("U"), Local("u.htm"),
                               "</OBJECT>"}),
                     {Kw("K"), Topic("T", R"(t.htm"></OBJEC)"), Topic("U", "u.htm")}},
        ClassifyCase{"a Local that is the last record leaves its row open",
                     AfterSix({Name("K"), Name("T"), Local("t.htm")}),
                     {Kw("K")}},
        ClassifyCase{"length stops at the first NUL",
                     AfterSix({Name("K") + std::string("\0ab", 3), Name("T"), Local("t.htm"), "</OBJECT>"}),
                     {Kw("K"), Topic("T", "t.htm")}},
        ClassifyCase{"look-ahead past the end reads empty",
                     AfterSix({"<UL>", Name("Sub"), Name("S"), Local("s.htm"), "</OBJECT>"}),
                     {Kw("Sub", K::SubKeyword), Topic("S", "s.htm", K::SubTopic)}},
        ClassifyCase{
            "a Local with no Name gives a row without a kind",
            AfterSix({Local("x.htm"), "</OBJECT>", Name("K"), Name("T"), Local("t.htm"), "</OBJECT>"}),
            {{"", "", "x.htm", K::None}, Kw("K"), Topic("T", "t.htm")}}),
    [](const testing::TestParamInfo<ClassifyCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within a suite. Two cases whose names differ only in punctuation would
        // collide after this replacement.
        std::string name = info.param.name;
        // The cast in the loop is needed because isalnum is undefined for negative char values.
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The old fixed tables dropped everything past 10001 records and 5001 rows; nothing may be lost now.
TEST(ClassifyLarge, KeepsEveryRowBeyondTheOldCapacities) {
    // Six fillers and four records for each of 6000 keywords make 24006 records and 12000 rows,
    // well past both of the old limits.
    IndexRecordList records(6, "<filler>");
    constexpr int kKeywords = 6000;
    for (int k = 0; k < kKeywords; ++k) {
        records.push_back(Name(std::string("K").append(std::to_string(k))));
        records.push_back(Name("T"));
        // The target is the keyword's number, the only part of a topic row that tells it from the
        // other topics.
        records.push_back(Local(std::to_string(k)));
        records.emplace_back("</OBJECT>");
    }
    const EntryTable table = BuildEntryTable(records);
    // Each keyword gives two rows, its own and one topic. ASSERT stops the test on a wrong count,
    // so back() is never called on an empty table.
    ASSERT_EQ(table.size(), 2u * kKeywords);
    // The last target must be "5999"; together with the row count this shows that the end of the
    // input was reached.
    EXPECT_EQ(table.back(), Topic("T", std::to_string(kKeywords - 1)));
}

}  // namespace
}  // namespace quorvel
