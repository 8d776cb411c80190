// The pieces of the web page: links, decoding, keys and ids, header hints, and the converter's options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RunHhk2Html.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/TopicLabels.h"
#include "index/html5/WebLink.h"

namespace quorvel::html5 {
namespace {

// Checks the parts of HTML5 output one by one, mostly as tables of input and expected result, and
// ends by running the whole converter with options it must refuse. The case structs feed
// parameterized suites, while smaller tables are looped over inside a single test that prints the
// input when a row fails. A case's name becomes part of a googletest test name in the suites, so
// there it must be unique and made of letters, digits and underscores. Objects that work piece by
// piece are fed first and asked for their answer afterwards. Expected text is spelled as UTF-8
// bytes, so the results do not depend on how the source file is encoded.
struct HrefCase {
    const char *name;
    std::string target;
    // nullopt means that the target must give no link at all, which is not the same as an empty
    // link.
    std::optional<std::string> href;
};

class WebHrefTest : public testing::TestWithParam<HrefCase> {};

TEST_P(WebHrefTest, GivesALinkThatWorksOnAWebServer) {
    EXPECT_EQ(WebHref(GetParam().target), GetParam().href);
}

// Escapes that are already valid stay, so %20 does not turn into %2520, but the percent sign in
// %zz has no two hex digits after it and becomes %25. Only the first # starts the fragment; a
// later one is encoded as %23. Help-file addresses keep just the part after the double colon, and
// a script scheme is looked for there too. Case, blanks and control characters must not hide such
// a scheme, because browsers drop tabs and line breaks inside a URL.
INSTANTIATE_TEST_SUITE_P(
    Links, WebHrefTest,
    testing::Values(HrefCase{"plain", "tasks/a.htm#x", "tasks/a.htm#x"},
                    HrefCase{"backslashes", "pages\\sub\\x.html", "pages/sub/x.html"},
                    HrefCase{"space_and_non_ascii", "my page/R\xC3\xA9sum\xC3\xA9.htm",
                             "my%20page/R%C3%A9sum%C3%A9.htm"},
                    HrefCase{"percent_kept_or_encoded", "a%20b%zz.htm", "a%20b%25zz.htm"},
                    HrefCase{"second_hash", "a.htm#b#c", "a.htm#b%23c"},
                    HrefCase{"quote_and_angles", "a\"<b>.htm", "a%22%3Cb%3E.htm"},
                    HrefCase{"msitstore", "mk:@MSITStore:C:\\help\\book.chm::/html/x.htm", "html/x.htm"},
                    HrefCase{"ms_its", "MS-ITS:book.chm::\\y.htm#top", "y.htm#top"},
                    HrefCase{"its_without_page", "ms-its:book.chm", std::nullopt},
                    HrefCase{"javascript", "javascript:alert(1)", std::nullopt},
                    HrefCase{"javascript_case_blanks_controls", " \x01\tJaVa\tScRipt:alert(1)", std::nullopt},
                    HrefCase{"javascript_with_line_break", "java\nscript:alert(1)", std::nullopt},
                    HrefCase{"vbscript", "VBScript:msgbox", std::nullopt},
                    HrefCase{"data", "data:text/html,x", std::nullopt},
                    HrefCase{"script_inside_help_address", "ms-its:a.chm::javascript:alert(1)", std::nullopt},
                    HrefCase{"web_address", "https://example.org/a b", "https://example.org/a%20b"},
                    HrefCase{"blank", "  ", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A bracketed number followed by a page address is cut down to the page name: folders, fragment
// and the final .html go, while the inner dot of os.path stays. "[0] Two words" has the number but
// no page address after it, so it is left whole.
TEST(ReadableTitle, ShowsSphinxLinkTitlesAsThePageName) {
    EXPECT_EQ(ReadableTitle("[0] library/os.path.html#index-2"), "os.path");
    EXPECT_EQ(ReadableTitle("[12] x.html"), "x");
    EXPECT_EQ(ReadableTitle("[0] Two words"), "[0] Two words");
    EXPECT_EQ(ReadableTitle("Plain title"), "Plain title");
}

TEST(LocalPage, IsThePagePathInsideTheHelpFileOrFolder) {
    // An empty result means that the target is not a page of this help file or folder. A colon
    // alone does not decide that: dir/a:b.htm is local because its colon comes after a slash,
    // whereas http: and C: at the start lead elsewhere. Query and fragment are dropped, and so is
    // a leading slash.
    const std::pair<const char *, const char *> cases[] = {
        {"tasks\\backup.htm#a", "tasks/backup.htm"},
        {"/intro.htm?x=1", "intro.htm"},
        {"mk:@MSITStore:C:\\help\\book.chm::/html/x.htm#p", "html/x.htm"},
        {"ms-its:book.chm::\\y.htm", "y.htm"},
        {"dir/a:b.htm", "dir/a:b.htm"},
        {"http://example.org/a.htm", ""},
        {"C:\\Program Files\\a.htm", ""},
        {"\\\\server\\share\\a.htm", ""},
        {"ms-its:book.chm", ""},
        {"#top", ""},
    };
    for (const auto &[target, page] : cases) EXPECT_EQ(LocalPage(target), page) << target;
}

TEST(TopicPageTitle, ReadsTheTitleInTheEncodingThePageUses) {
    struct Case {
        // Shown only in failure messages, so unlike the names of the parameterized suites it may
        // contain spaces.
        const char *name;
        std::string page;
        std::optional<std::string> title;
    };
    // The same three bytes, CC E8 F0, are read once through the page's own charset and once
    // through the CP1251 passed in as the fallback. The UTF-8 row shows that the fallback does not
    // apply to a title that is already valid UTF-8. A title that is blank or never closed counts
    // as none, and the tag name must match whole, so titlebar is not a title.
    const Case cases[] = {
        {"plain", "<html><head><TITLE>Making  a\r\n backup</TITLE></head>", "Making a backup"},
        {"attributes and references", "<title lang=\"en\">Tom &amp; Jerry&#33;</title>", "Tom & Jerry!"},
        {"declared charset", "<meta charset=\"windows-1251\"><title>\xCC\xE8\xF0</title>",
         "\xD0\x9C\xD0\xB8\xD1\x80"},
        {"utf-8 as it is", "<title>R\xC3\xA9sum\xC3\xA9</title>", "R\xC3\xA9sum\xC3\xA9"},
        {"help file's code page otherwise", "<title>\xCC\xE8\xF0</title>", "\xD0\x9C\xD0\xB8\xD1\x80"},
        {"no title", "<html><head></head><body>x</body>", std::nullopt},
        {"empty title", "<title> </title>", std::nullopt},
        {"unclosed title", "<title>Cut", std::nullopt},
        {"another element", "<titlebar>x</titlebar>", std::nullopt},
    };
    for (const Case &c : cases) EXPECT_EQ(TopicPageTitle(c.page, "CP1251"), c.title) << c.name;
}

struct DecodeCase {
    const char *name;
    const char *encoding;     // the index's bytes
    const char *entityBytes;  // nullptr: references are characters
    std::string html;
    std::string text;
    // How many U+FFFD characters the expected text holds because of bytes, controls or references
    // that could not be shown.
    std::size_t replaced;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesUtf8AndCountsWhatCannotBeShown) {
    const DecodeCase &c = GetParam();
    const Codec raw(c.encoding);
    // Declared before the decoder, which gets a plain pointer to it, so that it is destroyed after
    // the decoder. It stays null for cases whose references stand for characters.
    std::unique_ptr<Codec> entity;
    if (c.entityBytes) entity = std::make_unique<Codec>(c.entityBytes);
    ValueDecoder decoder(raw, entity ? entity.get() : nullptr);
    EXPECT_EQ(decoder.Decode(c.html), c.text);
    EXPECT_EQ(decoder.Replaced(), c.replaced);
}

// With entity bytes given, a reference stands for a byte of that encoding: &Acirc; is U+00C2, and
// byte C2 in windows-1251 is a Cyrillic letter. &euro; lies above U+00FF, fits no byte and stays
// the euro sign. In the double-byte case &#138; is 8A and pairs with the plain T (54) after it, so
// references and literal text must be joined before decoding. The invalid UTF-8 literals are split
// because a following b would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeTest,
    testing::Values(
        DecodeCase{"ascii", "utf-8", nullptr, "Plain", "Plain", 0},
        DecodeCase{"references", "utf-8", nullptr, "Tom &amp; Jerry &#38; &#x26; &lt;T&gt; &eacute;",
                   "Tom & Jerry & & <T> \xC3\xA9", 0},
        DecodeCase{"plain_ampersands", "utf-8", nullptr, "A & B &nosuch; &amp=", "A & B &nosuch; &amp=", 0},
        DecodeCase{"numeric_c1_is_windows_1252", "utf-8", nullptr, "&#150;&#128;", "\xE2\x80\x93\xE2\x82\xAC",
                   0},
        DecodeCase{"invalid_utf8", "utf-8", nullptr,
                   "a\xFF"
                   "b\xC3",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD",
                   2},
        DecodeCase{"controls_and_bad_references", "utf-8", nullptr, "a\x01&#0;&#xD800;",
                   "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
        DecodeCase{"windows_1252", "windows-1252", nullptr, "R\xE9sum\xE9 \x80",
                   "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC", 0},
        DecodeCase{"windows_1252_undefined_byte", "windows-1252", nullptr, "a\x81", "a\xEF\xBF\xBD", 1},
        DecodeCase{"shift_jis", "shift_jis", nullptr, "\x8A\x54\x97\x76\x5C", "\xE6\xA6\x82\xE8\xA6\x81\\",
                   0},
        DecodeCase{"latin1_entity_habit", "windows-1251", "windows-1251", "&Acirc;&icirc;&ccedil; \xE4\xE0",
                   "\xD0\x92\xD0\xBE\xD0\xB7 \xD0\xB4\xD0\xB0", 0},
        DecodeCase{"entity_habit_beside_utf8", "utf-8", "windows-1251", "\xC3\xA9 &Acirc;&euro;",
                   "\xC3\xA9 \xD0\x92\xE2\x82\xAC", 0},
        DecodeCase{"entity_habit_double_byte", "shift_jis", "shift_jis", "&#138;T&#151;v",
                   "\xE6\xA6\x82\xE8\xA6\x81", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Codec, RefusesNamesItDoesNotKnowAndEncodingsThatAreNotAscii) {
    EXPECT_THROW(Codec("no-such-encoding"), UnknownEncodingError);
    // The name is a real encoding, but its ASCII characters take two bytes, so markup could not be
    // found in it byte by byte.
    EXPECT_THROW(Codec("UTF-16"), UnknownEncodingError);
    EXPECT_NO_THROW(Codec("CP1251"));
}

TEST(Utf8Check, FollowsSequencesCutBetweenPieces) {
    Utf8Check whole;
    // C3 opens a two-byte sequence that the next piece finishes with A9, so the state has to
    // survive between calls.
    whole.Feed("R\xC3");
    whole.Feed("\xA9sum\xC3\xA9");
    EXPECT_TRUE(whole.Valid());
    Utf8Check cut;
    cut.Feed("abcdefghijklmnop\xE2\x82");
    // The text ends after two of three bytes. An unfinished sequence makes Valid false, which is
    // why it is meaningful only once the last piece has been fed.
    EXPECT_FALSE(cut.Valid());
    Utf8Check overlong;
    // C0 AF would decode to 2F, a slash, in two bytes where one is enough; UTF-8 forbids such
    // longer forms.
    overlong.Feed("\xC0\xAF");
    EXPECT_FALSE(overlong.Valid());
    Utf8Check surrogate;
    // These bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
    surrogate.Feed("\xED\xA0\x80");
    EXPECT_FALSE(surrogate.Valid());
}

TEST(KeywordIds, KeysIgnoreCaseAndBlanksIdsAreReadableAndUnique) {
    EXPECT_EQ(MatchKey("  Fruit \t Salad "), "fruit salad");
    EXPECT_EQ(MatchKey("\xD0\xA4\xD1\x80\xD1\x83\xD0\xBA\xD1\x82"),
              "\xD1\x84\xD1\x80\xD1\x83\xD0\xBA\xD1\x82");
    // Compared without making the keys, texts are alike exactly when their keys are.
    for (const auto &[a, b] :
         std::vector<std::pair<std::string, std::string>>{{"  Fruit \t Salad ", "fruit salad"},
                                                          {"fruit\xC2\xA0salad", "FRUIT  SALAD"},
                                                          {"\xD0\xA4\xD1\x80", "\xD1\x84\xD0\xA0"},
                                                          {"fruit salad", "fruitsalad"},
                                                          {"fruit", "fruit s"},
                                                          {"", " \t "},
                                                          {"a", ""}}) {
        // The expected value comes from the keys themselves, so the table can mix pairs that match
        // with pairs that do not. The swapped call below covers the shorter text on either side.
        EXPECT_EQ(SameMatchKey(a, b), MatchKey(a) == MatchKey(b)) << a << " / " << b;
        EXPECT_EQ(SameMatchKey(b, a), MatchKey(a) == MatchKey(b)) << b << " / " << a;
    }
    EXPECT_EQ(Slug("C++ / Templates"), "c-templates");
    EXPECT_EQ(Slug("R\xC3\xA9sum\xC3\xA9"), "r\xC3\xA9sum\xC3\xA9");
    // Nothing is left of a text made only of signs, and an id cannot be empty, so a fixed letter
    // stands in.
    EXPECT_EQ(Slug("++"), "k");
    EXPECT_EQ(LetterGroup("apple"), "A");
    EXPECT_EQ(LetterGroup("3D"), kDigitsGroup);
    EXPECT_EQ(LetterGroup(".NET"), kSymbolsGroup);
    EXPECT_EQ(LetterGroup("\xD1\x84\xD1\x80"), "\xD0\xA4");
    IdAllocator ids;
    EXPECT_EQ(ids.Allocate("x"), "x");
    EXPECT_EQ(ids.Allocate("x-2"), "x-2");
    // The second x would be x-2, but that id was already handed out as a name of its own, so the
    // count moves on to x-3.
    EXPECT_EQ(ids.Allocate("x"), "x-3");
    EXPECT_EQ(ids.Allocate("x"), "x-4");
}

TEST(KeywordIds, FingerprintSetKeepsEveryMemberAsItGrows) {
    FingerprintSet set;
    // Insert returns true only for a value that is not yet in the set. ASSERT stops at the first
    // failure instead of reporting up to 100000 of them.
    for (std::uint64_t i = 0; i < 100000; ++i) ASSERT_TRUE(set.Insert(Fingerprint(std::to_string(i)))) << i;
    EXPECT_TRUE(set.Insert(0));
    EXPECT_FALSE(set.Insert(1));  // 0 is kept as 1
    // Inserting the same values again must find each one, which fails if growing the set loses or
    // misplaces a member.
    for (std::uint64_t i = 0; i < 100000; ++i) ASSERT_FALSE(set.Insert(Fingerprint(std::to_string(i)))) << i;
    for (std::uint64_t i = 100000; i < 101000; ++i)
        EXPECT_FALSE(set.Contains(Fingerprint(std::to_string(i))));
}

TEST(KeywordRecords, CollapseBlanksRunsThemTogetherAndTrims) {
    // C2 begins a no-break space only when A0 follows. Before A9 it belongs to another character,
    // and at the very end there is no next byte to look at; both must come through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"   ", ""},
        {"plain words as most are", "plain words as most are"},
        {"  two  spaces ", "two spaces"},
        {"\ttab\r\nand\fbreaks\n", "tab and breaks"},
        {"no\xC2\xA0"
         "break",
         "no break"},
        {"\xC2\xA9 kept", "\xC2\xA9 kept"},  // C2 of another character
        {"end\xC2", "end\xC2"},
    };
    for (const auto &[text, collapsed] : cases) {
        EXPECT_EQ(CollapseBlanks(text), collapsed) << text;
        // Text already in the target shows that trimming touches only the added part: "  two
        // spaces " gives "xtwo spaces", with no blank after the x.
        std::string appended = "x";
        AppendCollapsedBlanks(text, appended);
        EXPECT_EQ(appended, "x" + collapsed) << text;
    }
}

TEST(ValueDecoder, FindsWhatNeedsDecodingAtEveryPlaceOfALongValue) {
    const Codec utf8("utf-8");
    // Moves the special bytes through a run of 20 plain letters, since a scan that skips plain
    // text in blocks could miss them at one offset and not at another. 1F and 7F sit at the edges
    // of the control ranges, and the two-byte letter must pass unchanged.
    for (std::size_t at = 0; at < 20; ++at) {
        for (const auto &[special, decoded] :
             std::initializer_list<std::pair<std::string, std::string>>{{"&amp;", "&"},
                                                                        {"\x7F", "\xEF\xBF\xBD"},
                                                                        {"\x1F", "\xEF\xBF\xBD"},
                                                                        {"\xC3\xA9", "\xC3\xA9"}}) {
            ValueDecoder decoder(utf8, nullptr);
            const std::string text(20, 'a');
            EXPECT_EQ(decoder.Decode(text.substr(0, at) + special + text.substr(at)),
                      text.substr(0, at) + decoded + text.substr(at))
                << at << " " << special;
        }
    }
}

TEST(HeaderHints, ReadsCharsetAndLanguageFromTheHeaderOnly) {
    HeaderHints hints;
    // The piece ends in the middle of the word charset, so the reader has to carry the unfinished
    // tag over to the next call.
    hints.Feed("<HTML LANG=\"ru-RU\"><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; cha");
    EXPECT_FALSE(hints.Done());
    // The second meta stands after the header has ended. If it were still read, the charset would
    // come out as utf-8.
    hints.Feed("rset=Windows-1251\"></HEAD><BODY><UL><LI><meta charset=\"utf-8\">");
    EXPECT_TRUE(hints.Done());
    EXPECT_EQ(hints.Charset(), "windows-1251");
    EXPECT_EQ(hints.Language(), "ru-RU");

    HeaderHints lcid;
    // The low ten bits of an LCID name the language: 0x0411 leaves 0x11, Japanese. This header
    // names no charset, so that answer stays empty instead of falling back to a default.
    lcid.Feed("<OBJECT type=\"text/site properties\"><param name=\"LCID\" value=\"0x0411\"></OBJECT><UL>");
    EXPECT_EQ(lcid.Language(), "ja");
    EXPECT_EQ(lcid.Charset(), std::nullopt);
    // The number may be hexadecimal with words after it, or decimal as in the next check, where
    // 1033 is 0x409, English.
    EXPECT_EQ(LanguageOfLcid("0x419 Russian"), "ru");
    EXPECT_EQ(LanguageOfLcid("1033"), "en");
}

TEST(HeaderHints, ReadsEveryFormOfTheMetaCharset) {
    // Double quotes, single quotes, no quotes and the older http-equiv form must all give the same
    // lower-case name.
    for (const char *meta :
         {"<meta charset=\"windows-1251\">", "<META CHARSET='Windows-1251'>", "<meta charset=windows-1251>",
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"}) {
        HeaderHints hints;
        hints.Feed(std::string("<HTML><HEAD>") + meta + "</HEAD><BODY><UL>");
        EXPECT_EQ(hints.Charset(), "windows-1251") << meta;
    }
}

struct UsageCase {
    const char *name;
    std::vector<std::string> args;
    // Only a part of the expected error text, so the wording around it can change without breaking
    // the case.
    const char *message;
};
// Googletest finds this by argument-dependent lookup, so it has to be in the namespace of
// UsageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const UsageCase &c, std::ostream *out) {
    *out << c.name;
}

class Html5UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(Html5UsageTest, IsAUsageError) {
    const test::RunResult result = test::RunHhk2Html(GetParam().args);
    EXPECT_EQ(result.status, cli::kExitUsage);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // A refused run must leave standard output empty, so that nobody piping it receives part of a
    // page.
    EXPECT_EQ(result.out, "");
}

// Half of the cases give an option a bad value; the others combine options that do not belong
// together, such as --lang without the HTML5 format. Each case also names an input file, so a
// missing argument cannot be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Options, Html5UsageTest,
    testing::Values(
        UsageCase{"unknown_format", {"--format=xhtml", "a.hhk"}, "invalid format 'xhtml'"},
        UsageCase{"unknown_encoding",
                  {"--format=html5", "--encoding=klingon", "a.hhk"},
                  "unknown encoding 'klingon'"},
        UsageCase{"encoding_without_html5", {"--encoding=cp1251", "a.hhk"}, "--encoding is for"},
        UsageCase{"html5_with_exact_reader", {"--format=html5", "--reader=exact", "a.hhk"}, "sitemap reader"},
        UsageCase{"lang_without_html5", {"--lang=de", "a.hhk"}, "--lang is for"},
        UsageCase{"order_without_html5", {"--order=index", "a.hhk"}, "--order is for"},
        UsageCase{"bad_language_tag", {"--format=html5", "--lang=de CH", "a.hhk"}, "invalid language tag"},
        UsageCase{"unknown_order", {"--format=html5", "--order=random", "a.hhk"}, "invalid order"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::html5
