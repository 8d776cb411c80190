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
#include <fstream>
#include <iterator>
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

// Parameters are a list of pairs because names repeat and their order has a meaning: a Local
// belongs to the Name before it. Values are written as they are, so a case can put in references
// or raw bytes of a code page, but a double quote would end the attribute.
std::string Object(const std::vector<std::pair<std::string, std::string>> &params) {
    std::string object = "<LI> <OBJECT type=\"text/sitemap\">\r\n";
    for (const auto &[name, value] : params)
        object += "\t<param name=\"" + name + "\" value=\"" + value + "\">\r\n";
    return object + "\t</OBJECT>\r\n";
}

// Wraps the entries in the one top-level list. The head text goes in before the body, where a case
// can declare its charset or language. Sub-keywords bring their own list tags within the body.
std::string Index(const std::string &body, const std::string &head = {}) {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n<HTML>\r\n<HEAD>\r\n" + head +
           "<!-- Sitemap 1.0 -->\r\n</HEAD><BODY>\r\n<UL>\r\n" + body + "</UL>\r\n</BODY></HTML>\r\n";
}

// The two Name parameters differ by position: the first is the keyword, the second the title of
// the topic that Local points to.
std::string Keyword(const std::string &name, const std::string &title, const std::string &local) {
    return Object({{"Name", name}, {"Name", title}, {"Local", local}});
}

// The cases fill these fields by position, so a new field belongs at the end with a default value,
// or the existing lists would shift.
struct PageCase {
    std::string name;
    std::string index;
    std::vector<std::string> args;           // options besides --format=html5 --verbose -t -o
    // Looked for as a part of the output, so an empty string accepts anything.
    std::string said;                        // on standard error with --verbose
    std::vector<std::string> keywords;       // as the reader sees them, in order
    // Other links may be on the page too, unlike the keywords, which must match as a whole list.
    std::vector<std::string> links;          // "text -> href" that must be there
    std::string lang;                        // empty: nothing tells it ("und")
    std::vector<std::string> headings = {};  // the letter headings, in order, when the case says
    std::string filter = {};                 // typed into the filter box
    // Compared for every case. Without a filter text the page reports nothing here, so the list
    // must then stay empty.
    std::vector<std::string> filtered = {};  // the keywords still shown then
    bool scriptsOff = false;                 // the page loaded with scripts off
    bool injected = false;                   // a script slipped into the page's text
};

// Without a blank or hyphen there is no place to break the line, so the page fits a narrow screen
// only if its style lets a word break anywhere.
std::string LongWord() {
    return std::string(300, 'W');
}

// Every keyword gets the same title and target, as these cases are about the order of the keywords
// and their headings.
std::string Words(const std::vector<std::string> &words) {
    std::string objects;
    for (const std::string &word : words) objects += Keyword(word, "t", "t.htm");
    return Index(objects);
}

// Called once to make the pages and again to check them, and the two lists are matched by
// position. The result must therefore be the same at every call, with nothing random or dependent
// on earlier calls.
std::vector<PageCase> Cases() {
    std::vector<PageCase> cases;
    // "Backups" stands on both sides of "zebra" and must come out as one keyword with two links.
    // The letters are links as well, from the navigation to the headings.
    cases.push_back(
        {"ascii",
         Index(Keyword("Backups", "Making a backup", "tasks/backup.htm") +
               Keyword("zebra", "Zebra", "z.htm") + Keyword("Backups", "Restoring", "tasks/restore.htm")),
         {},
         "text read as UTF-8",
         {"Backups", "zebra"},
         {"Making a backup -> tasks/backup.htm", "Restoring -> tasks/restore.htm", "B -> #letter-b",
          "Z -> #letter-z"},
         "",
         {"B", "Z"}});
    // The literal is split after \x9C because the "be" that follows are hex digits and would be
    // read as part of the escape. The title's &amp; must be read as a plain ampersand, and the
    // address carries é as its two UTF-8 bytes, %C3%A9. The language comes from the meta element.
    cases.push_back({"utf8",
                     Index(Keyword("R\xC3\xA9sum\xC3\xA9",
                                   "\xC3\x9C"
                                   "ber &amp; mehr",
                                   "r\xC3\xA9sum\xC3\xA9.htm"),
                           "<meta http-equiv=\"Content-Language\" content=\"de\">\r\n"),
                     {},
                     "text read as UTF-8",
                     {"R\xC3\xA9sum\xC3\xA9"},
                     {"\xC3\x9C"
                      "ber & mehr -> r%C3%A9sum%C3%A9.htm",
                      "R -> #letter-r"},
                     "de"});
    // A lone 0xE9 is not valid UTF-8, so the text has to be read as a single-byte code page. Byte
    // 0x80 is the euro sign in windows-1252 but a control character in Latin-1, which tells the
    // two apart.
    cases.push_back({"windows-1252",
                     Index(Keyword("R\xE9sum\xE9", "Caf\xE9 \x80 5", "cafe.htm")),
                     {},
                     "text read as windows-1252",
                     {"R\xC3\xA9sum\xC3\xA9"},
                     {"Caf\xC3\xA9 \xE2\x82\xAC 5 -> cafe.htm"},
                     ""});
    // The charset comes from the meta element and the language from the LCID. The id of the
    // heading uses the small letter: П is the bytes D0 9F, but the link ends in %D0%BF, which is
    // п.
    cases.push_back(
        {"declared windows-1251",
         Index(Keyword("\xCF\xF0\xE8\xE2\xE5\xF2", "\xCC\xE8\xF0", "mir.htm"),
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
               "<OBJECT type=\"text/site properties\"><param name=\"LCID\" value=\"0x0419\"></OBJECT>\r\n"),
         {},
         "text read as windows-1251 (as the index declares)",
         {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
         {"\xD0\x9C\xD0\xB8\xD1\x80 -> mir.htm", "\xD0\x9F -> #letter-%D0%BF"},
         "ru"});
    // Paths written with backslashes get slashes, and the blank in a file name becomes %20. An
    // encoding given as an option says nothing about the language, so the page stays without one.
    cases.push_back({"shift-jis",
                     Index(Keyword("\x8A\x54\x97\x76", "\x8A\x54\x97\x76", "pages\\overview.html") +
                           Keyword("ATC\x83\x74\x83\x40\x83\x43\x83\x8B", "ATC", "pages\\atc file.html")),
                     {"--encoding=shift_jis"},
                     "text read as shift_jis (from --encoding)",
                     {"ATC\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "\xE6\xA6\x82\xE8\xA6\x81"},
                     {"\xE6\xA6\x82\xE8\xA6\x81 -> pages/overview.html", "ATC -> pages/atc%20file.html"},
                     ""});
    // The keyword spells its windows-1251 bytes as Latin-1 references, while the title holds the
    // bytes themselves. &Acirc; is U+00C2, and byte 0xC2 is the Cyrillic В in windows-1251. Both
    // must come out as the same Russian word.
    cases.push_back(
        {"latin-1 entity habit",
         Index(Object({{"Name",
                        "&Acirc;&icirc;&ccedil;&igrave;&icirc;&aelig;&iacute;&icirc;&ntilde;"
                        "&ograve;&egrave;"},
                       {"Name", "\xC2\xEE\xE7\xEC\xEE\xE6\xED\xEE\xF1\xF2\xE8"},
                       {"Local", "features.htm"}})),
         {"--encoding=windows-1251"},
         "text read as windows-1251 (from --encoding)",
         {"\xD0\x92\xD0\xBE\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8"},
         {"\xD0\x92\xD0\xBE\xD0\xB7\xD0\xBC\xD0\xBE\xD0\xB6\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8 -> "
          "features.htm"},
         ""});
    {
        // Forty levels and 300-letter words both press against the 400 px limit: the indentation
        // adds up with depth, and the words cannot be broken at a blank.
        std::string nested = Keyword("Top " + LongWord(), "Topic " + LongWord(), "a.htm");
        // Given in page order, not index order: "After" is added last but sorts before "Top", and
        // the levels follow beneath their parent.
        std::vector<std::string> keywords = {"After", "Top " + LongWord()};
        // Each round opens a list inside the one before and leaves it open, so the entry lands one
        // level deeper. The loop after it closes the same 39 lists.
        for (int level = 2; level <= 40; ++level) {
            nested += "<UL>\r\n" + Keyword("Level " + std::to_string(level), "t", "l.htm");
            keywords.push_back("Level " + std::to_string(level));
        }
        for (int level = 2; level <= 40; ++level) nested += "</UL>\r\n";
        // Comes after all inner lists are closed, so it is a top-level keyword again.
        nested += Keyword("After", "t", "after.htm");
        cases.push_back({"deep nesting and long names",
                         Index(nested),
                         {},
                         "text read as UTF-8",
                         keywords,
                         {"After -> (none)", "t -> after.htm"},
                         ""});
    }
    // A See Also picks the exact spelling when the index has it: "fruit" leads to #fruit, although
    // "Fruit" is a keyword too. "Tom &#38; Jerry" and "Tom &amp; Jerry" are the same name once
    // decoded. "Nowhere" is no keyword, and a link for it would be reported as broken.
    cases.push_back(
        {"see also",
         Index(Object({{"Name", "Apple"},
                       {"See Also", "fruit"},
                       {"See Also", "Tom &#38; Jerry"},
                       {"See Also", "Nowhere"}}) +
               Keyword("Fruit", "Fruit overview", "fruit.htm") +
               Keyword("Tom &amp; Jerry", "Cartoons", "tj.htm") + Keyword("fruit", "Again", "again.htm")),
         {},
         "text read as UTF-8",
         {"Apple", "fruit", "Fruit", "Tom & Jerry"},
         {"fruit -> #fruit", "Tom & Jerry -> #tom-jerry", "A -> #letter-a", "F -> #letter-f"},
         ""});
    // The titles here are a number followed by the target, which tells a reader nothing. The
    // labels must come from the page names instead: library/posixpath.html gives "posixpath".
    cases.push_back(
        {"sphinx multi-link entries",
         Index(Object({{"Keyword", "os.path"},
                       {"Name", "[0] library/os.path.html#index-2"},
                       {"Local", "library/os.path.html#index-2"},
                       {"Name", "[1] library/posixpath.html#module-posixpath"},
                       {"Local", "library/posixpath.html#module-posixpath"}})),
         {},
         "text read as UTF-8",
         {"os.path"},
         {"os.path -> library/os.path.html#index-2", "posixpath -> library/posixpath.html#module-posixpath"},
         ""});
    // Help-file addresses are cut down to the path behind the double colon. The script target
    // decodes to "java", a tab and "script:", and as browsers drop tabs from addresses it would
    // still run, so it must get no link. The drive path and the file address are the 2 links
    // counted in the message.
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
                                   {"Local", "my page.htm"},
                                   {"Name", "Drive"},
                                   {"Local", "C:\\Program Files\\App\\a.htm"},
                                   {"Name", "File"},
                                   {"Local", "file:///c:/a.htm"}})),
                     {},
                     "2 links lead to files only the index's own computer has",
                     {"Links"},
                     {"Backslash -> pages/sub/x.html", "Store -> html/y.htm", "Its -> z.htm#p",
                      "Script -> (none)", "Spaced -> my%20page.htm", "Drive -> (none)", "File -> (none)"},
                     ""});
    // One entry for a keyword however often the index repeats it, each target once.
    cases.push_back(
        {"repeated keyword merged",
         Index(Keyword("debugger", "Starting", "start.htm") + Keyword("debugger", "Stopping", "stop.htm") +
               Keyword("debugger", "Starting", "start.htm") + Object({{"Name", "debugger"}}) + "<UL>\r\n" +
               Keyword("breakpoints", "t", "b.htm") + "</UL>\r\n" +
               Keyword("debugger", "Attaching", "attach.htm")),
         {},
         "text read as UTF-8",
         {"debugger", "breakpoints"},
         {"Starting -> start.htm", "Stopping -> stop.htm", "Attaching -> attach.htm", "breakpoints -> (none)",
          "t -> b.htm"},
         ""});
    // A keyword repeated with a page of its own on each copy keeps every page, named by its page.
    cases.push_back({"repeated keyword with a page on each copy",
                     Index(Object({{"Name", "debugger"}, {"Local", "c.html"}}) +
                           Object({{"Name", "debugger"}, {"Local", "a.html"}}) +
                           Object({{"Name", "debugger"}, {"Local", "b.html#run"}})),
                     {},
                     "text read as UTF-8",
                     {"debugger"},
                     {"c -> c.html", "a -> a.html", "b -> b.html#run"},
                     ""});
    // Case variants and accents as each language sorts them, under its letter headings.
    const std::vector<std::string> latin = {"zebra",
                                            "Apple",
                                            "apple",
                                            "\xC3\x84pfel",
                                            "Eclair",
                                            "\xC3\xA9"
                                            "clair",
                                            "Z\xC3\xBCrich",
                                            "\xC3\xA5ngstr\xC3\xB6m",
                                            "Mueller",
                                            "M\xC3\xBCller",
                                            "Muller"};
    // Letters are compared before accents, so ångström, äpfel and apple go by "ang", "apf" and
    // "app". Only words alike in letters are told apart by accent, as Muller and Müller are, or by
    // case, as apple and Apple are.
    const std::vector<std::string> latinOrder = {"\xC3\xA5ngstr\xC3\xB6m",
                                                 "\xC3\x84pfel",
                                                 "apple",
                                                 "Apple",
                                                 "Eclair",
                                                 "\xC3\xA9"
                                                 "clair",
                                                 "Mueller",
                                                 "Muller",
                                                 "M\xC3\xBCller",
                                                 "zebra",
                                                 "Z\xC3\xBCrich"};
    // English and German share the expected order and the headings, with accented letters standing
    // under their base letter.
    cases.push_back(
        {"english order", Words(latin), {"--lang=en"}, "", latinOrder, {}, "en", {"A", "E", "M", "Z"}});
    cases.push_back(
        {"german order", Words(latin), {"--lang=de"}, "", latinOrder, {}, "de", {"A", "E", "M", "Z"}});
    // In Swedish å and ä are letters of their own after z, so both words move to the end, å first,
    // and get their own headings. The ü stays with u and the é with e.
    cases.push_back({"swedish order",
                     Words(latin),
                     {"--lang=sv"},
                     "",
                     {"apple", "Apple", "Eclair",
                      "\xC3\xA9"
                      "clair",
                      "Mueller", "Muller", "M\xC3\xBCller", "zebra", "Z\xC3\xBCrich",
                      "\xC3\xA5ngstr\xC3\xB6m", "\xC3\x84pfel"},
                     {},
                     "sv",
                     {"A", "E", "M", "Z", "\xC3\x85", "\xC3\x84"}});
    // Яблоко Ель Абрикос ёж Ёлка, Zebra, 5
    cases.push_back({"russian order",
                     Words({"\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE", "\xD0\x95\xD0\xBB\xD1\x8C",
                            "\xD0\x90\xD0\xB1\xD1\x80\xD0\xB8\xD0\xBA\xD0\xBE\xD1\x81", "\xD1\x91\xD0\xB6",
                            "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "Zebra", "5"}),
                     {"--lang=ru"},
                     "",
                     {"5", "\xD0\x90\xD0\xB1\xD1\x80\xD0\xB8\xD0\xBA\xD0\xBE\xD1\x81", "\xD1\x91\xD0\xB6",
                      "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", "\xD0\x95\xD0\xBB\xD1\x8C",
                      "\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE", "Zebra"},
                     {},
                     "ru",
                     {"0\xE2\x80\x93"
                      "9",
                      "\xD0\x90", "\xD0\x95", "\xD0\xAF", "Z"}});
    // さくら サクラ あお かき 漢字 アオ: kana by their rows, hiragana before katakana, kanji after.
    cases.push_back({"japanese order",
                     Words({"\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89", "\xE3\x82\xB5\xE3\x82\xAF\xE3\x83\xA9",
                            "\xE3\x81\x82\xE3\x81\x8A", "\xE3\x81\x8B\xE3\x81\x8D",
                            "\xE6\xBC\xA2\xE5\xAD\x97", "\xE3\x82\xA2\xE3\x82\xAA"}),
                     {"--lang=ja"},
                     "",
                     {"\xE3\x81\x82\xE3\x81\x8A", "\xE3\x82\xA2\xE3\x82\xAA", "\xE3\x81\x8B\xE3\x81\x8D",
                      "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89", "\xE3\x82\xB5\xE3\x82\xAF\xE3\x83\xA9",
                      "\xE6\xBC\xA2\xE5\xAD\x97"},
                     {},
                     "ja",
                     {"\xE3\x81\x82", "\xE3\x81\x8B", "\xE3\x81\x95", "\xE6\xBC\xA2"}});
    // Other scripts' initials on an English page: letters of their alphabets, Hangul initials, kana
    // rows, one group of Han characters; Zebra Ωμέγα Яблоко שלום مرحبا 한국 あお 漢字
    const std::vector<std::string> scripts = {"Zebra",
                                              "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1",
                                              "\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE",
                                              "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                              "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
                                              "\xED\x95\x9C\xEA\xB5\xAD",
                                              "\xE3\x81\x82\xE3\x81\x8A",
                                              "\xE6\xBC\xA2\xE5\xAD\x97"};
    // The words go in scrambled, each once, and must come out in the order of the table. The
    // Korean word 한국 stands under its first consonant ㅎ, not under its whole first syllable.
    cases.push_back({"other scripts' letters",
                     Words({scripts[7], scripts[5], scripts[3], scripts[1], scripts[0], scripts[6],
                            scripts[4], scripts[2]}),
                     {"--lang=en"},
                     "",
                     scripts,
                     {},
                     "en",
                     {"Z", "\xCE\xA9", "\xD0\xAF", "\xD7\xA9", "\xD9\x85", "\xE3\x85\x8E", "\xE3\x81\x82",
                      "\xE6\xBC\xA2"}});
    // Han characters by pinyin where the language orders them so, else one group: 漢字 中文 Zebra
    const std::vector<std::string> han = {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE4\xB8\xAD\xE6\x96\x87", "Zebra"};
    // In pinyin 漢 is han and 中 is zhong, so the headings are H and Z, and 中文 shares the Z with
    // Zebra.
    cases.push_back(
        {"han grouped by the language", Words(han), {"--lang=zh"}, "", han, {}, "zh", {"H", "Z"}});
    // With no language given, the Latin word comes first and both Chinese words stand under a
    // single heading.
    cases.push_back(
        {"han in one group", Words(han), {}, "", {"Zebra", han[1], han[0]}, {}, "", {"Z", "\xE6\xBC\xA2"}});
    // Only repeats that follow each other are merged, so five entries give four keywords. The last
    // Apple stands apart, and the heading A appears a second time.
    cases.push_back({"index order kept",
                     Words({"zebra", "Apple", "Apple", "mango", "Apple"}),
                     {"--order=index"},
                     "",
                     {"zebra", "Apple", "mango", "Apple"},
                     {"Z -> #letter-z", "A -> #letter-a"},
                     "",
                     {"Z", "A", "M", "A"}});
    // Halibut names every topic after its keyword; a compiled file may name none.
    cases.push_back({"labels for same-named and unnamed topics",
                     Index(Object({{"Name", "accented characters"},
                                   {"Name", "accented characters"},
                                   {"Local", "Chapter-3.html#S3.2"},
                                   {"Name", "accented characters"},
                                   {"Local", "Section-5.html"}}) +
                           Object({{"Name", "setup"},
                                   {"Name", ""},
                                   {"Local", "install.htm#a"},
                                   {"Name", ""},
                                   {"Local", "install.htm#b"},
                                   {"Name", ""},
                                   {"Local", "options.htm"}}) +
                           Object({{"Name", "overview"}, {"Name", "Overview"}, {"Local", "overview.htm"}}) +
                           Object({{"Name", ""}, {"Name", "Untitled"}, {"Local", "lost.htm"}})),
                     {},
                     "",
                     {"lost", "accented characters", "overview", "setup"},
                     {"Chapter-3 -> Chapter-3.html#S3.2", "Section-5 -> Section-5.html",
                      "install#a -> install.htm#a", "install#b -> install.htm#b", "options -> options.htm",
                      "overview -> overview.htm", "Untitled -> lost.htm"},
                     ""});
    // Undeclared code pages, told by their text: Привет / 概要 ファイル / 개요 파일
    cases.push_back({"undeclared windows-1251",
                     Index(Keyword("\xCF\xF0\xE8\xE2\xE5\xF2", "\xCC\xE8\xF0", "mir.htm") +
                           Keyword("\xD4\xE0\xE9\xEB", "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8", "file.htm")),
                     {},
                     "read as windows-1251, as its text suggests (--encoding=NAME reads it otherwise)",
                     {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"},
                     {"\xD0\x9C\xD0\xB8\xD1\x80 -> mir.htm"},
                     ""});
    // Here the guessed encoding also gives the language, since Shift-JIS is used for Japanese. The
    // earlier case, with the encoding given as an option, expects none.
    cases.push_back(
        {"undeclared shift-jis",
         Index(Keyword("\x8A\x54\x97\x76", "\x8A\x54\x97\x76", "overview.html") +
               Keyword("\x83\x74\x83\x40\x83\x43\x83\x8B", "\x83\x74\x83\x40\x83\x43\x83\x8B", "file.html")),
         {},
         "read as shift_jis, as its text suggests",
         {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", "\xE6\xA6\x82\xE8\xA6\x81"},
         {"\xE6\xA6\x82\xE8\xA6\x81 -> overview.html"},
         "ja"});
    // The keywords go in as 개요, 파일, 설정 and come out in Korean order, with 설정 in the middle. The
    // language follows from the guessed encoding.
    cases.push_back({"undeclared euc-kr",
                     Index(Keyword("\xB0\xB3\xBF\xE4", "\xB0\xB3\xBF\xE4", "overview.html") +
                           Keyword("\xC6\xC4\xC0\xCF", "\xC6\xC4\xC0\xCF", "file.html") +
                           Keyword("\xBC\xB3\xC1\xA4", "\xBC\xB3\xC1\xA4", "settings.html")),
                     {},
                     "as its text suggests",
                     {"\xEA\xB0\x9C\xEC\x9A\x94", "\xEC\x84\xA4\xEC\xA0\x95", "\xED\x8C\x8C\xEC\x9D\xBC"},
                     {"\xEA\xB0\x9C\xEC\x9A\x94 -> overview.html"},
                     "ko"});
    // The filter: any case, any accents, a match's parent kept.
    const std::string filterIndex =
        Index(Keyword("Backups", "Making", "b.htm") + "<UL>\r\n" + Keyword("tape", "t", "t.htm") +
              Keyword("disk", "d", "d.htm") + "</UL>\r\n" + Keyword("\xC3\x84pfel", "x", "x.htm") +
              Keyword("Tapes and reels", "y", "y.htm"));
    // "APF" finds Äpfel only if the filter ignores both the case and the two dots. No other
    // keyword holds these letters.
    cases.push_back({"filter by words in any case and accent",
                     filterIndex,
                     {},
                     "",
                     {"\xC3\x84pfel", "Backups", "disk", "tape", "Tapes and reels"},
                     {},
                     "",
                     {},
                     "APF",
                     {"\xC3\x84pfel"}});
    // "Backups" does not match but has to stay as the parent of "tape", while "disk" beside it
    // disappears. "Tapes and reels" shows that a word may go on after the match.
    cases.push_back({"filter keeps parents",
                     filterIndex,
                     {},
                     "",
                     {"\xC3\x84pfel", "Backups", "disk", "tape", "Tapes and reels"},
                     {},
                     "",
                     {},
                     "tape",
                     {"Backups", "tape", "Tapes and reels"}});
    {
        // Long enough that most of its lists are out of sight and brought up to date after the keystroke:
        // every seventh keyword matches, and one far down only by its sub-keyword.
        std::string objects;
        // Both lists are filled in the order of the page while the index is written. That works
        // because the names sort in the order they are made.
        std::vector<std::string> keywords, filtered;
        for (int k = 1; k <= 3000; ++k) {
            char name[32];
            // Four digits with leading zeros make the order of the text that of the numbers. The
            // digits decide before " odd" is reached, so the ending does not move an entry. "entry
            // 0007 odd" takes 15 of the 32 bytes with its terminator.
            std::snprintf(name, sizeof name, "entry %04d%s", k, k % 7 == 0 ? " odd" : "");
            objects += Keyword(name, "t", "t.htm");
            keywords.push_back(name);
            // 3000 / 7 gives 428 matches, the last of them at 2996.
            if (k % 7 == 0) filtered.push_back(name);
            // 2999 leaves 3 when divided by 7, so the entry does not match by itself and can be
            // shown only as the parent of "odd part". It also comes after the last match, so
            // adding both names at the end keeps the list in order.
            if (k == 2999) {
                objects += "<UL>\r\n" + Keyword("odd part", "t", "p.htm") + "</UL>\r\n";
                keywords.push_back("odd part");
                filtered.push_back(name);
                filtered.push_back("odd part");
            }
        }
        cases.push_back(
            {"filter on a long page", Index(objects), {}, "", keywords, {}, "", {}, "ODD", filtered});
    }
    // The keywords must read the same with scripts off, but a filter box that could do nothing has
    // to be hidden.
    cases.push_back({"filter hidden with scripts off",
                     filterIndex,
                     {},
                     "",
                     {"\xC3\x84pfel", "Backups", "disk", "tape", "Tapes and reels"},
                     {},
                     "",
                     {},
                     "",
                     {},
                     true});
    // The field before the last is scriptsOff and must stay false: with scripts off, an injected
    // script would not run whatever the policy said.
    cases.push_back({"policy refuses an injected script",
                     filterIndex,
                     {},
                     "",
                     {"\xC3\x84pfel", "Backups", "disk", "tape", "Tapes and reels"},
                     {},
                     "",
                     {},
                     "",
                     {},
                     false,
                     true});
    return cases;
}

// What a reader meets on each page, line by line: keywords, headings and links; in-page links that lead
// nowhere, letters that lead elsewhere than a heading, empty or alike links under one keyword, anything
// wider than the screen; and, where a case asks, what the filter leaves shown, whether its box shows,
// whether a slipped-in script ran.
// A list the filter emptied keeps its boxes under content-visibility: hidden; it is not shown.
constexpr const char *kPrelude = "const shown = e => e.checkVisibility() && e.getClientRects().length > 0;";
// Every line of the report starts with a word and a blank that the test below looks for, so both
// sides must change together. PAGE has to be first, as the report is cut into pages there. An
// entry's address is that of its direct child link, or "(none)". The wait ends after 500 rounds of
// 10 ms, about five seconds, so a page that stays busy cannot hang the run. Widths are measured
// after filtering, with half a pixel allowed for rounding.
constexpr const char *kPerPage = R"(
    out.push('PAGE ' + page.src);
    out.push('TITLE ' + d.title);
    out.push('LANG ' + d.documentElement.lang);
    for (const k of d.querySelectorAll('li[id] > .k')) out.push('K ' + k.textContent);
    for (const h of d.querySelectorAll('main h2')) out.push('H ' + h.textContent);
    for (const a of d.querySelectorAll('main .topics li, main li[id] > .k, nav li, main .see a')) {
      const link = a.matches('a') ? a : a.querySelector(':scope > a');
      out.push('L ' + a.textContent + ' -> ' + (link ? link.getAttribute('href') : '(none)'));
    }
    for (const a of d.querySelectorAll('a[href^="#"]')) {
      const target = d.getElementById(decodeURIComponent(a.getAttribute('href').slice(1)));
      if (!target) out.push('BROKEN ' + a.getAttribute('href'));
      else if (a.closest('nav') && target.tagName !== 'H2') out.push('NOTHEADING ' + a.getAttribute('href'));
    }
    for (const a of d.querySelectorAll('main a')) if (a.textContent.trim() === '') out.push('EMPTYLINK ' + a.getAttribute('href'));
    for (const li of d.querySelectorAll('main li[id]')) {
      const texts = [...li.querySelectorAll(':scope > a, :scope > .topics > li')].map(e => e.textContent);
      if (new Set(texts).size !== texts.length) out.push('ALIKE ' + texts.join(' | '));
    }
    const box = d.getElementById('filter');
    out.push('BOX ' + (box && shown(box) ? 'shown' : 'hidden'));
    if (page.filter) {
      box.value = page.filter;
      box.dispatchEvent(new Event('input'));
      // Lists out of sight are brought up to date when the browser is idle, <main> aria-busy until then.
      for (let wait = 0; d.querySelector('main[aria-busy]') && wait < 500; wait++) await new Promise(done => setTimeout(done, 10));
      for (const k of d.querySelectorAll('li[id] > .k')) if (shown(k)) out.push('F ' + k.textContent);
    }
    out.push('INJECTED ' + (d.documentElement.dataset.injected || 'no'));
    const shownWidth = d.documentElement.clientWidth;
    out.push('WIDTH ' + shownWidth);
    if (d.documentElement.scrollWidth > shownWidth) out.push('WIDE page ' + d.documentElement.scrollWidth);
    for (const e of d.body.querySelectorAll('*'))
      if (e.getBoundingClientRect().right > shownWidth + 0.5) out.push('WIDE ' + e.tagName + ' ' + e.textContent.slice(0, 30));)";

// Gives both tests the same pages, made afresh in a folder of each test's own, since GoogleTest
// builds a new fixture for each test.
class Html5Pages : public testing::Test {
protected:
    // Makes each case's page with the converter as a user runs it.
    std::vector<fs::path> MakePages() {
        std::vector<fs::path> pages;
        int number = 0;
        // The pages come out in the order of the cases, one for each, and the tests rely on that
        // to match them.
        for (const PageCase &c : Cases()) {
            SCOPED_TRACE(c.name);
            const std::string index = folder_.Write("index" + std::to_string(number) + ".hhk", c.index);
            // The number goes up here, after the index file has used it, so that index3.hhk and
            // page3.html belong to the same case.
            const fs::path page = folder_ / ("page" + std::to_string(number++) + ".html");
            // The title is given with a reference and must appear decoded, as "& co", in the
            // browser. A title escaped a second time would show the reference itself.
            std::vector<std::string> args = {"--format=html5", "--verbose", "-t", c.name + " &amp; co"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.insert(args.end(), {"-o", page.string(), index});
            const test::RunResult result = test::RunHhk2Html(args);
            // These checks do not stop the function: it returns a value, and GoogleTest's fatal
            // assertions can be used only in functions that return nothing.
            EXPECT_EQ(result.status, cli::kExitOk) << result.err;
            EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
            // U+FFFD is the character put in place of undecodable bytes, so no case may bring up a
            // message about it.
            EXPECT_EQ(result.err.find("U+FFFD"), std::string::npos) << result.err;
            if (c.injected) {
                // As if escaping had failed: the policy must still keep the script from running.
                std::ifstream in(page);
                // The extra brackets around the first iterator keep the line from being read as
                // the declaration of a function.
                std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // The script leaves its mark on the root element, where the report looks for it.
                // The text goes in after the policy was written, so its hash is not among those
                // allowed.
                html.insert(html.find("<main>"),
                            "<script>document.documentElement.dataset.injected='yes'</script>");
                // Written under the same name, so the changed page takes the place of the original
                // for tidy and the browser alike.
                folder_.Write(page.filename().string(), html);
            }
            pages.push_back(page);
        }
        return pages;
    }

    // Has to live until the pages have been read by tidy or the browser, which is why it belongs
    // to the fixture and not to MakePages.
    test::TempFolder folder_;
};

TEST_F(Html5Pages, PassTidysHtml5CheckWithNothingToSay) {
    // Without the tool there is nothing to check, and RequireOrSkip decides what that means for
    // the run.
    if (!test::IsInstalled("/usr/bin/tidy")) return test::RequireOrSkip("tidy");
    const std::vector<fs::path> pages = MakePages();
    for (const fs::path &page : pages) {
        // With -q and -e tidy prints its complaints but not the page. They go to standard error,
        // hence the redirection, and an empty report means that it found nothing.
        const std::string report =
            test::CommandOutput("/usr/bin/tidy -q -e -utf8 '" + page.string() + "' 2>&1");
        EXPECT_EQ(report, "") << page;
    }
}

// Loads all pages in one browser run, then cuts the report into pages and compares each with its
// case.
TEST_F(Html5Pages, ReadAsDecodedTextWithWorkingLinksAndFitA400PixelScreen) {
    const std::string chromium = test::ChromiumPath();
    if (chromium.empty()) return test::RequireOrSkip("Chromium");
    // Entry i here and entry i of the pages belong together, as MakePages goes through the same
    // list.
    const std::vector<PageCase> cases = Cases();
    const std::vector<fs::path> pages = MakePages();
    std::string list = "[";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The filter text is put between single quotes as it is, so a case must not use a quote or
        // a backslash in it. The pages are named without their folder, which is passed separately
        // below.
        list += "{src:'" + pages[i].filename().string() + "',filter:'" + cases[i].filter +
                "',scriptsOff:" + (cases[i].scriptsOff ? "true" : "false") + "},";
    }
    list += "]";
    // The frame and the window are both 400 px wide, the width that the checks on WIDTH lines
    // below expect.
    const std::string dom = test::UnescapeDom(test::ReadFramesInChromium(
        chromium, folder_.Path(),
        {.pages = list, .widths = {400}, .prelude = kPrelude, .perPage = kPerPage, .windowSize = "400,800"}));
    // Stops here if the report is cut short, since the cases after the break would otherwise all
    // fail for that one reason.
    ASSERT_NE(dom.find("\nEND\n"), std::string::npos) << "the harness did not finish:\n" << dom;

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PageCase &c = cases[i];
        SCOPED_TRACE(c.name);
        // The line break is part of the search, and with ".html" before it page1.html cannot be
        // mistaken for page10.html.
        const std::size_t start = dom.find("PAGE " + pages[i].filename().string() + "\n");
        ASSERT_NE(start, std::string::npos);
        // For the last page nothing is found, and its part runs to the end of the report.
        const std::size_t end = dom.find("\nPAGE ", start + 1);
        std::istringstream lines(
            dom.substr(start, end == std::string::npos ? std::string::npos : end - start));
        std::vector<std::string> keywords, links, headings, filtered;
        std::string line, title, lang, box, injected;
        while (std::getline(lines, line)) {
            // rfind with position 0 tests only the start of the line. The blank belongs to the
            // word, so "L " does not take in LANG lines.
            if (line.rfind("K ", 0) == 0) keywords.push_back(line.substr(2));
            if (line.rfind("H ", 0) == 0) headings.push_back(line.substr(2));
            if (line.rfind("F ", 0) == 0) filtered.push_back(line.substr(2));
            if (line.rfind("BOX ", 0) == 0) box = line.substr(4);
            if (line.rfind("INJECTED ", 0) == 0) injected = line.substr(9);
            // Lines with these words are written only when something is wrong, so one of them is
            // enough to fail, and the line itself says where.
            for (const char *fault : {"NOTHEADING ", "EMPTYLINK ", "ALIKE "})
                EXPECT_NE(line.rfind(fault, 0), 0u) << line;
            if (line.rfind("L ", 0) == 0) links.push_back(line.substr(2));
            if (line.rfind("TITLE ", 0) == 0) title = line.substr(6);
            if (line.rfind("LANG ", 0) == 0) lang = line.substr(5);
            EXPECT_NE(line.rfind("BROKEN ", 0), 0u) << line;
            EXPECT_NE(line.rfind("WIDE ", 0), 0u) << line;
            // A page whose layout is wider than the screen would raise this value and could then
            // pass the WIDE checks, which measure against it. The limit of 400 closes that gap.
            if (line.rfind("WIDTH ", 0) == 0) {
                EXPECT_LE(std::stoi(line.substr(6)), 400);
            }
        }
        EXPECT_EQ(title, c.name + " & co");
        // A page whose language is not known says "und", the standard code for undetermined, and
        // does not leave the attribute out.
        EXPECT_EQ(lang, c.lang.empty() ? "und" : c.lang);
        // Compares the whole list, so a missing, doubled or misplaced keyword fails as well as a
        // wrongly decoded one.
        EXPECT_EQ(keywords, c.keywords);
        // An empty list means that the case does not ask about headings, not that the page has
        // none.
        if (!c.headings.empty()) {
            EXPECT_EQ(headings, c.headings);
        }
        EXPECT_EQ(box, c.scriptsOff ? "hidden" : "shown");
        EXPECT_EQ(filtered, c.filtered);
        // Checked on every page. The report always writes this line, so an empty value would mean
        // that it was missing and fails as well.
        EXPECT_EQ(injected, "no");
        // The links are looked up one by one in any order, and a failure prints all links of the
        // page to compare with.
        for (const std::string &link : c.links)
            EXPECT_NE(std::find(links.begin(), links.end(), link), links.end())
                << link << " among:\n"
                << testing::PrintToString(links);
    }
}

}  // namespace
}  // namespace quorvel
