// Indexes that declare no encoding, read in the code page they were written in: which code page a
// guess gives way to, and a table of short indexes in each Windows code page, written at build time by
// make-codepage-indexes.sh from real words of each language, read through the converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "index/Convert.h"
#include "index/html5/EncodingGuess.h"
#include "index/page/Warnings.h"

namespace quorvel::html5 {
namespace {

struct PreferCase {
    const char *name;
    std::string guess;   // as uchardet names it, in lower case
    std::string sample;  // the text guessed from
    std::string chosen;
};

class PreferWindowsTest : public testing::TestWithParam<PreferCase> {};

TEST_P(PreferWindowsTest, TakesTheWindowsCodePageWhereItReadsAsWell) {
    EXPECT_EQ(PreferWindowsCodePage(GetParam().guess, GetParam().sample), GetParam().chosen);
}

// The words: Документ Файл Язык Ячейка / документ файл печать / Έγγραφο Άνοιγμα / Ścieżka Łącze /
// Ящик Шрифт / ファイル 文書 / مستند ملف.
INSTANTIATE_TEST_SUITE_P(
    Guesses, PreferWindowsTest,
    testing::Values(
        PreferCase{"capitalised_windows_1251_taken_for_mac_cyrillic", "mac-cyrillic",
                   "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\n\xD4\xE0\xE9\xEB\n\xDF\xE7\xFB\xEA\n\xDF\xF7\xE5\xE9"
                   "\xEA\xE0\n",
                   "windows-1251"},
        PreferCase{"windows_1251_taken_for_koi8_r", "koi8-r",
                   "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\n\xD4\xE0\xE9\xEB\n", "windows-1251"},
        PreferCase{"windows_1251_taken_for_iso_8859_5", "iso-8859-5",
                   "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\n\xD4\xE0\xE9\xEB\n", "windows-1251"},
        // Ящик Шрифт in Mac Cyrillic: Ш is a byte windows-1251 does not have.
        PreferCase{"mac_cyrillic_windows_1251_cannot_decode", "mac-cyrillic",
                   "\x9F\xE9\xE8\xEA\n\x98\xF0\xE8\xF4\xF2\n", "mac-cyrillic"},
        PreferCase{"lower_case_koi8_r", "koi8-r", "\xC4\xCF\xCB\xD5\xCD\xC5\xCE\xD4\n\xC6\xC1\xCA\xCC\n",
                   "koi8-r"},
        PreferCase{"capitalised_koi8_r", "koi8-r", "\xE4\xCF\xCB\xD5\xCD\xC5\xCE\xD4\n\xE6\xC1\xCA\xCC\n",
                   "koi8-r"},
        PreferCase{"capitalised_iso_8859_5", "iso-8859-5",
                   "\xB4\xDE\xDA\xE3\xDC\xD5\xDD\xE2\n\xC4\xD0\xD9\xDB\n", "iso-8859-5"},
        PreferCase{"windows_1253_taken_for_iso_8859_7", "iso-8859-7",
                   "\xB8\xE3\xE3\xF1\xE1\xF6\xEF\n\xA2\xED\xEF\xE9\xE3\xEC\xE1\n", "windows-1253"},
        PreferCase{"iso_8859_7", "iso-8859-7", "\xB8\xE3\xE3\xF1\xE1\xF6\xEF\n\xB6\xED\xEF\xE9\xE3\xEC\xE1\n",
                   "iso-8859-7"},
        PreferCase{"windows_1250_taken_for_iso_8859_2", "iso-8859-2",
                   "\x8C\x63\x69\x65\xBF\x6B\x61\n\xA3\xB9\x63\x7A\x65\n", "windows-1250"},
        PreferCase{"iso_8859_2", "iso-8859-2", "\xA6\x63\x69\x65\xBF\x6B\x61\n\xA3\xB1\x63\x7A\x65\n",
                   "iso-8859-2"},
        PreferCase{"windows_1256_taken_for_iso_8859_6", "iso-8859-6", "\xE3\xD3\xCA\xE4\xCF\n\xE3\xE1\xDD\n",
                   "windows-1256"},
        PreferCase{"shift_jis_taken_for_euc_jp", "euc-jp",
                   "\x83\x74\x83\x40\x83\x43\x83\x8B\n\x95\xB6\x8F\x91\n", "cp932"},
        // グラフ 表示 in EUC-JP, which windows-932 decodes as half-width katakana among kanji.
        PreferCase{"euc_jp_that_windows_932_decodes", "euc-jp",
                   "\xA5\xB0\xA5\xE9\xA5\xD5\n\xC9\xBD\xBC\xA8\n", "euc-jp"},
        PreferCase{"euc_jp", "euc-jp", "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\n\xCA\xB8\xBD\xF1\n", "euc-jp"},
        // Where both read the text alike the guess stands: GB18030 reads more than GBK.
        PreferCase{"reading_alike", "gb18030", "\xCE\xC4\xB5\xB5\n", "gb18030"},
        PreferCase{"no_windows_code_page_beside", "windows-1251", "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\n",
                   "windows-1251"}),
    [](const testing::TestParamInfo<PreferCase> &info) { return std::string(info.param.name); });

// The Windows code pages of Chinese, Japanese and Korean still choose the page's glyphs; a code page
// of one language names it, one of several names none.
TEST(LanguageOfEncoding, NamesTheLanguageOfACodePageMadeForOne) {
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"cp932", "ja"},
        {"shift_jis", "ja"},
        {"euc-jp", "ja"},
        {"cp936", "zh-Hans"},
        {"gb18030", "zh-Hans"},
        {"cp949", "ko"},
        {"uhc", "ko"},
        {"cp950", "zh-Hant"},
        {"big5", "zh-Hant"},
        {"windows-1253", "el"},
        {"iso-8859-7", "el"},
        {"windows-1255", "he"},
        {"windows-874", "th"},
        {"windows-1258", "vi"},
        {"windows-1251", std::nullopt},
        {"windows-1256", std::nullopt},
        {"windows-1250", std::nullopt},
    };
    for (const auto &[name, language] : cases) EXPECT_EQ(LanguageOfEncoding(name), language) << name;
}

// The table of undeclared indexes.

constexpr const char *kCodePages[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "windows-874",
    "windows-932",  "windows-936",  "windows-949",  "windows-950",
};
// SIZE-FROM: so many keywords from the word list's word FROM on, as make-codepage-indexes.sh names them.
constexpr const char *kShapes[] = {"20-0", "20-20", "20-40", "20-60", "20-80", "50-0", "50-50", "200-0"};

// Indexes that are known to read wrong, each with why; a row here that reads right fails, so that it
// is taken off.
const std::map<std::string, std::string> kExpectedMisses = {};

class Warnings final : public WarningSink {
public:
    void Warn(std::uint64_t, std::string_view message) override { said.append(message).append("\n"); }
    std::string said;
};

// The text of the page's keywords (the elements of class "k"), their character references decoded.
std::vector<std::string> KeywordsOf(const std::string &page) {
    static const std::pair<std::string_view, std::string_view> kReferences[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
    std::vector<std::string> keywords;
    for (std::size_t at = page.find("class=\"k\""); at != std::string::npos;
         at = page.find("class=\"k\"", at)) {
        const std::size_t start = page.find('>', at) + 1;
        const std::size_t end = page.find('<', start);
        std::string text;
        for (std::size_t i = start; i < end;) {
            bool replaced = false;
            for (const auto &[reference, character] : kReferences) {
                if (page.compare(i, reference.size(), reference) == 0) {
                    text += character;
                    i += reference.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced) text += page[i++];
        }
        keywords.push_back(text);
        at = end;
    }
    std::sort(keywords.begin(), keywords.end());
    return keywords;
}

std::vector<std::string> LinesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

class CodePageTableTest : public testing::TestWithParam<std::string> {};

TEST_P(CodePageTableTest, ReadsTheKeywordsAsWritten) {
    const std::string &index = GetParam();
    const std::filesystem::path indexes = QUORVEL_CODEPAGE_INDEXES;
    const std::string bytes = test::ReadBytes(indexes / (index + ".hhk"));
    const std::vector<std::string> written = LinesOf(test::ReadBytes(indexes / (index + ".keywords")));
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(written.empty());
    Warnings warnings;
    ConvertOptions options;
    options.format = PageFormat::Html5;
    const std::string indexPath = index + ".hhk";  // the options only view it
    options.indexPath = indexPath;
    const std::vector<std::string> read = KeywordsOf(ConvertBytes(options, bytes, &warnings));
    const auto miss = kExpectedMisses.find(index);
    if (miss == kExpectedMisses.end()) {
        EXPECT_EQ(read, written) << warnings.said;
    } else {
        EXPECT_NE(read, written) << "reads right now, though listed as a miss: " << miss->second;
    }
}

std::vector<std::string> Indexes() {
    std::vector<std::string> indexes;
    for (const char *codePage : kCodePages) {
        for (const char *shape : kShapes) indexes.push_back(std::string(codePage) + "-" + shape);
    }
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(Undeclared, CodePageTableTest, testing::ValuesIn(Indexes()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace quorvel::html5
