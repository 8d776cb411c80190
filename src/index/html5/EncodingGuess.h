// Guessing the encoding of an index that declares none from the text of its keywords and topics,
// with uchardet; and the language an encoding implies where it names one script's country.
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
    std::optional<std::string> Result();
    // What was given, for checking a guess.
    const std::string &Sample() const { return sample_; }

    // Enough text to tell any encoding uchardet knows.
    static constexpr std::size_t kMostBytes = 1u << 20;

private:
    void *detector_;  // uchardet_t, kept out of the header
    std::string sample_;
};

// "ja" for Shift-JIS and EUC-JP, "ko" for EUC-KR, "zh-Hans" for GB code pages, "zh-Hant" for Big5:
// the scripts whose glyphs a page's language chooses; nothing for others.
std::optional<std::string> LanguageOfEncoding(std::string_view name);

}  // namespace quorvel::html5
