#include "index/html5/EncodingGuess.h"

#include <uchardet/uchardet.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "index/html5/TextDecoding.h"
#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

std::string Lowered(std::string_view name) {
    std::string lower;
    for (const char c : name) lower += AsciiLower(c);
    return lower;
}

// The Windows code page of each script, and the other code pages uchardet or a file may name for the
// same script; Latin split as Windows splits it, by the languages each code page is for.
struct ScriptCodePages {
    std::string_view windows;
    std::string_view others;  // separated by spaces
};
constexpr ScriptCodePages kScriptCodePages[] = {
    {"windows-1250", "iso-8859-2 mac-centraleurope ibm852 iso-8859-16"},
    {"windows-1251", "mac-cyrillic x-mac-cyrillic maccyrillic ibm855 ibm866 cp866 koi8-r koi8-u iso-8859-5"},
    {"windows-1252", "iso-8859-15 iso-8859-10 macintosh mac-roman ibm850 ibm437"},
    {"windows-1253", "iso-8859-7 mac-greek ibm737 ibm869"},
    {"windows-1254", "iso-8859-9 iso-8859-3 ibm857"},
    {"windows-1255", "iso-8859-8 iso-8859-8-i ibm862"},
    {"windows-1256", "iso-8859-6"},
    {"windows-1257", "iso-8859-13 iso-8859-4 ibm775"},
    {"windows-1258", "viscii tcvn"},
    {"windows-874", "tis-620 iso-8859-11"},
    {"cp932", "shift_jis euc-jp"},
    {"cp936", "gb2312 gb18030"},
    {"cp949", "euc-kr uhc"},
    {"cp950", "big5 euc-tw"},
};

std::optional<std::string_view> WindowsCodePageBeside(std::string_view guess) {
    for (const ScriptCodePages &pages : kScriptCodePages) {
        for (std::string_view others = pages.others; !others.empty();) {
            const std::size_t end = std::min(others.find(' '), others.size());
            if (others.substr(0, end) == guess) return pages.windows;
            others.remove_prefix(std::min(end + 1, others.size()));
        }
    }
    return std::nullopt;
}

// Letters of no one script, or of one ICU cannot tell; ICU's script codes are otherwise never negative.
constexpr int kNoScript = USCRIPT_INVALID_CODE;
// Chinese, Japanese and Korean text runs its scripts together in one word; half-width katakana, what
// a wrong double-byte code page makes of the other's bytes, stands apart.
constexpr int kChineseJapaneseKorean = -2;
constexpr int kHalfWidthKatakana = -3;

int ScriptGroup(UChar32 c) {
    if (c >= 0xFF61 && c <= 0xFF9F) return kHalfWidthKatakana;
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &error);
    switch (script) {
        case USCRIPT_HAN:
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
        case USCRIPT_HANGUL:
        case USCRIPT_BOPOMOFO:
            return kChineseJapaneseKorean;
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED:
            return kNoScript;
        default:
            return script;
    }
}

enum class Kind { Other, Letter, Sign };

Kind KindOf(UChar32 c) {
    const std::uint32_t category = U_MASK(u_charType(c));
    if (category & (U_GC_L_MASK | U_GC_M_MASK)) return Kind::Letter;
    if (c >= 0x80 && (category & (U_GC_S_MASK | U_GC_P_MASK))) return Kind::Sign;
    return Kind::Other;
}

bool IsControl(UChar32 c) {
    return u_charType(c) == U_CONTROL_CHAR && c != '\t' && c != '\n' && c != '\r';
}

bool Unreadable(UChar32 c) {
    return c == 0xFFFD || c < 0 || IsControl(c) || u_charType(c) == U_PRIVATE_USE_CHAR;
}

// Calls use(c) on each character of text (UTF-8).
template <typename Use>
void ForEachCharacter(std::string_view text, Use use) {
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        use(c);
    }
}

struct Reading {
    std::string text;  // UTF-8
    std::size_t undecodable = 0;
};

// The sample as the code page reads it; nothing where the C library does not know the code page.
std::optional<Reading> ReadAs(std::string_view codePage, std::string_view sample) {
    try {
        Reading reading;
        reading.undecodable = Codec(codePage).Append(sample, reading.text);
        return reading;
    } catch (const UnknownEncodingError &) {
        return std::nullopt;
    }
}

}  // namespace

std::size_t ReadingOddities(std::string_view text) {
    std::size_t oddities = 0;
    Kind before = Kind::Other;
    UChar32 letterBefore = 0;
    ForEachCharacter(text, [&](UChar32 c) {
        if (Unreadable(c)) {
            ++oddities;
            before = Kind::Other;
            return;
        }
        const Kind kind = KindOf(c);
        if (kind == Kind::Letter && before == Kind::Letter) {
            if (u_isUUppercase(c)) ++oddities;
            const int group = ScriptGroup(c), groupBefore = ScriptGroup(letterBefore);
            if (group != kNoScript && groupBefore != kNoScript && group != groupBefore) ++oddities;
        } else if ((kind == Kind::Sign && before != Kind::Other) ||
                   (kind == Kind::Letter && before == Kind::Sign)) {
            ++oddities;
        }
        before = kind;
        if (U_MASK(u_charType(c)) & U_GC_L_MASK) letterBefore = c;
    });
    return oddities;
}

std::string PreferWindowsCodePage(const std::string &guess, std::string_view sample) {
    const std::optional<std::string_view> windows = WindowsCodePageBeside(guess);
    if (!windows) return guess;
    const std::optional<Reading> asWindows = ReadAs(*windows, sample);
    if (!asWindows || asWindows->undecodable != 0) return guess;
    bool control = false;
    ForEachCharacter(asWindows->text, [&](UChar32 c) { control = control || IsControl(c); });
    if (control) return guess;
    const std::optional<Reading> asGuessed = ReadAs(guess, sample);
    if (!asGuessed) return std::string(*windows);  // the guess cannot be read with at all
    if (asGuessed->text == asWindows->text) return guess;
    return ReadingOddities(asWindows->text) <= ReadingOddities(asGuessed->text) ? std::string(*windows)
                                                                                : guess;
}

EncodingGuess::EncodingGuess() : detector_(uchardet_new()) {}

EncodingGuess::~EncodingGuess() {
    uchardet_delete(static_cast<uchardet_t>(detector_));
}

void EncodingGuess::Feed(std::string_view bytes) {
    if (sample_.size() >= kMostBytes || bytes.empty()) return;
    sample_.append(bytes);
    uchardet_handle_data(static_cast<uchardet_t>(detector_), bytes.data(), bytes.size());
}

std::optional<std::string> EncodingGuess::Result() {
    if (sample_.empty()) return std::nullopt;
    uchardet_data_end(static_cast<uchardet_t>(detector_));
    const char *charset = uchardet_get_charset(static_cast<uchardet_t>(detector_));
    const std::string name = charset ? Lowered(charset) : std::string();
    // ASCII and UTF-8 are decided by the bytes themselves; Latin-1 guesses read as their superset.
    if (name.empty() || name == "ascii" || name == "utf-8") return std::nullopt;
    if (name == "iso-8859-1") return std::string("windows-1252");
    return PreferWindowsCodePage(name, sample_);
}

std::optional<std::string> LanguageOfEncoding(std::string_view name) {
    const std::string lower = Lowered(name);
    if (lower == "shift_jis" || lower == "euc-jp" || lower == "cp932" || lower == "windows-31j" ||
        lower == "iso-2022-jp")
        return "ja";
    if (lower == "euc-kr" || lower == "cp949" || lower == "uhc" || lower == "iso-2022-kr") return "ko";
    if (lower == "gb18030" || lower == "gb2312" || lower == "gbk" || lower == "cp936" ||
        lower == "hz-gb-2312")
        return "zh-Hans";
    if (lower == "big5" || lower == "big5-hkscs" || lower == "euc-tw" || lower == "cp950") return "zh-Hant";
    // Code pages written for one language only; Cyrillic, Arabic and the Latin ones serve several.
    if (lower == "windows-1253" || lower == "cp1253" || lower == "iso-8859-7") return "el";
    if (lower == "windows-1255" || lower == "cp1255" || lower == "iso-8859-8") return "he";
    if (lower == "cp874" || lower == "windows-874" || lower == "tis-620" || lower == "iso-8859-11")
        return "th";
    if (lower == "windows-1258" || lower == "cp1258") return "vi";
    return std::nullopt;
}

}  // namespace quorvel::html5
