// Turning index text into UTF-8: the bytes of a code page through the C library's iconv, UTF-8 checked
// as it is, and the character references of HTML text decoded. Nothing is dropped: a byte that cannot
// be decoded, or a character a page may not hold (a control, a noncharacter), becomes U+FFFD and is
// counted.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "index/text/Utf8.h"

namespace quorvel::html5 {

// An encoding name the C library does not know, or one that does not keep ASCII as ASCII (which no
// index can be written in).
class UnknownEncodingError : public std::runtime_error {
public:
    explicit UnknownEncodingError(const std::string &name);
};

// Bytes of one encoding to UTF-8. Names are read as browsers read them: labels are matched in any case,
// and a few are taken as the superset browsers use (shift_jis as windows-31j, iso-8859-1 as
// windows-1252, ...), as those are what the files really hold.
class Codec {
public:
    // Throws UnknownEncodingError.
    explicit Codec(std::string_view name);
    ~Codec();
    Codec(const Codec &) = delete;
    Codec &operator=(const Codec &) = delete;

    // Appends bytes decoded to out; returns how many bytes could not be decoded (each is one U+FFFD).
    std::size_t Append(std::string_view bytes, std::string &out) const;

    bool IsUtf8() const { return utf8_; }
    // The name as given, for messages.
    const std::string &Name() const { return name_; }

private:
    std::string name_;
    bool utf8_ = false;
    void *iconv_ = nullptr;  // iconv_t, kept out of the header
};

// Reads HTML text of the index (raw bytes and character references) into UTF-8.
class ValueDecoder {
public:
    // raw decodes the index's bytes. entityBytes, when given, is the code page whose bytes character
    // references up to U+00FF stand for: the habit of tools that wrote each byte of a code page as the
    // Latin-1 reference of the same number (&Acirc; for byte C2).
    ValueDecoder(const Codec &raw, const Codec *entityBytes);

    // The text, valid until the next call.
    std::string_view Decode(std::string_view html);
    // Whether the index's bytes are read as UTF-8.
    bool IsUtf8() const { return raw_.IsUtf8(); }
    // U+FFFD given so far for what could not be decoded or shown.
    std::size_t Replaced() const { return replaced_; }

private:
    void FlushRun();
    void AppendCode(char32_t code);

    const Codec &raw_;
    const Codec *entityBytes_;
    std::unique_ptr<Codec> windows1252_;  // numeric references to 0x80..0x9F mean these characters
    std::string out_;
    std::string run_;  // bytes waiting to be decoded together
    bool runIsEntityBytes_ = false;
    std::size_t replaced_ = 0;
};

// Makes text fit for a page: controls other than tab, line feed and carriage return, and noncharacters,
// become U+FFFD. Returns how many were replaced. text must be UTF-8.
std::size_t ReplaceUnshowable(std::string &text);

}  // namespace quorvel::html5
