// Guessing the encoding of an index that declares none from the text of its keywords and topics,
// with uchardet, a Windows code page taking the place of another of its script that reads no better;
// and the language an encoding implies where it names one script's country.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::html5 {

class EncodingGuess {
public:
    EncodingGuess();
    ~EncodingGuess();
    EncodingGuess(const EncodingGuess &) = delete;
    EncodingGuess &operator=(const EncodingGuess &) = delete;

    // Text of the index in its raw bytes; only what holds non-ASCII bytes is worth giving.
    void Feed(std::string_view bytes);
    // The encoding's name as iconv knows it, or nothing when uchardet cannot tell (or sees only ASCII).
    // Where uchardet names a Mac, DOS, ISO or Unix code page, the Windows one of the same script when it
    // reads the text as well (PreferWindowsCodePage).
    std::optional<std::string> Result();
    // What was given, for checking a guess.
    const std::string &Sample() const { return sample_; }

    // Enough text to tell any encoding uchardet knows.
    static constexpr std::size_t kMostBytes = 1u << 20;

private:
    void *detector_;  // uchardet_t, kept out of the header
    std::string sample_;
};

// Help files are written on Windows, and a short text of one script often fits several of its code
// pages about as well: uchardet takes capitalised Russian in windows-1251 for Mac Cyrillic, whose
// capitals sit where windows-1251 has them ("ƒокумент"). So where guess (lower case) names a code page
// that a Windows code page of the same script stands beside, and that Windows code page decodes sample
// with no byte undecodable and no control, and with no more oddities (ReadingOddities), the Windows one
// is given; else guess. A Windows code page that reads the sample exactly as the guess does changes
// nothing, so the guess stands (GB18030 reads more than GBK, and the name is what uchardet said).
std::string PreferWindowsCodePage(const std::string &guess, std::string_view sample);

// What makes a reading of text (UTF-8) implausible, each counting one: a character that could not be
// decoded, a control, a private-use character; inside a word, a capital after a letter, a letter of
// another script than the letter before it (Chinese, Japanese and Korean scripts counting as one, and
// half-width katakana apart), and a sign (a symbol or punctuation outside ASCII) touching a letter or
// another sign. Words in their own code page are lower case, Capitalised, or rarely all capitals, and
// hold letters of one script; a wrong code page gives letters where capitals were, signs inside words,
// or letters of another script.
std::size_t ReadingOddities(std::string_view text);

// "ja" for Shift-JIS and EUC-JP, "ko" for EUC-KR, "zh-Hans" for GB code pages, "zh-Hant" for Big5 (the
// scripts whose glyphs a page's language chooses), and the language of a code page made for one (Greek,
// Hebrew, Thai, Vietnamese); nothing for code pages that serve several languages.
std::optional<std::string> LanguageOfEncoding(std::string_view name);

}  // namespace quorvel::html5
