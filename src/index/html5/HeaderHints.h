// What an index's header says about its text, read from the bytes before its first list: the charset
// a <meta> declares, and the language an lang attribute, a Content-Language or Language meta, or a
// Language/LCID parameter gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::html5 {

class HeaderHints {
public:
    // Give the index from its start, piece by piece, until Done().
    void Feed(std::string_view bytes);
    bool Done() const { return done_; }

    const std::optional<std::string> &Charset() const { return charset_; }
    // A language tag (BCP 47 form), when the header gives one.
    const std::optional<std::string> &Language() const { return language_; }

    // The header is looked at up to here; a longer one is not a header.
    static constexpr std::size_t kMostHeaderBytes = 64 * 1024;

private:
    void Read();

    std::string header_;
    bool done_ = false;
    std::optional<std::string> charset_;
    std::optional<std::string> language_;
};

// A language tag as BCP 47 writes it (letters, then subtags of letters and digits; "_" read as "-"), or
// a Windows language id read as its language; nothing for anything else.
std::optional<std::string> LanguageTag(std::string_view value);

// The language tag of a Windows language id (0x0419, "1049", "0x419 Russian"), by its primary language.
std::optional<std::string> LanguageOfLcid(std::string_view lcid);

}  // namespace quorvel::html5
