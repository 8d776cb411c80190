/*
 * Finds the charset and the language an index's header declares. Pieces of the index gather in one
 * buffer until the first list or entry shows up or the buffer is full; only then is the buffer
 * parsed, once, and until that moment both answers stay empty. Parsing walks the tags in order,
 * and the first usable charset and the first usable language win independently. A language value
 * goes through the tag check, which hands anything starting with a digit to the Windows id table.
 */
#include "index/html5/HeaderHints.h"

#include <charconv>
#include <cstdint>

#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

// The longest language tag taken: a language, a script, a region and a variant or two.
constexpr std::size_t kLongestLanguageTag = 35;

// The colon and hyphen count as part of a name, so the "lang" in "xml:lang" or the "name" in
// "data-name" is not taken for the attribute itself.
bool IsNameByte(char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
}

// The value after "name" at at in a tag: name, blanks, '=', blanks, then a quoted or bare value.
std::optional<std::string_view> ValueAfter(std::string_view tag, std::size_t at) {
    std::size_t i = at;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size()) return std::nullopt;
    if (tag[i] == '"' || tag[i] == '\'') {
        const std::size_t end = tag.find(tag[i], i + 1);
        // A quote that never closes within the tag gives no value rather than the rest of the tag.
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '\t') ++end;
    return tag.substr(i, end - i);
}

// The value of attribute name (lower case) in tag (lower case), if written.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    // Tries each occurrence in turn, as the name may first turn up inside a longer word: one
    // preceded by a name byte is skipped, and one not followed by '=' yields no value and the
    // search goes on.
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || IsNameByte(tag[at - 1])) continue;
        if (auto value = ValueAfter(tag, at + name.size())) return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LanguageTag(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.empty() || value.size() > kLongestLanguageTag) return std::nullopt;
    // Catches the hexadecimal form too, since "0x419" starts with a digit.
    if (IsAsciiDigit(value[0])) return LanguageOfLcid(value);
    std::size_t letters = 0;
    while (letters < value.size() && IsAsciiAlpha(value[letters])) ++letters;
    if (letters < 2 || letters > 8) return std::nullopt;
    for (std::size_t i = letters; i < value.size(); ++i) {
        const char c = value[i];
        // A separator may not come last: "pt_BR" passes and becomes "pt-BR", while "pt_" is
        // refused, as is a list such as "en, fr" for its comma.
        if (!IsAsciiAlnum(c) && !((c == '-' || c == '_') && i + 1 < value.size())) return std::nullopt;
    }
    std::string tag(value);
    for (char &c : tag) c = c == '_' ? '-' : c;
    return tag;
}

std::optional<std::string> LanguageOfLcid(std::string_view lcid) {
    std::uint32_t id = 0;
    const bool hex = lcid.size() > 2 && lcid[0] == '0' && AsciiLower(lcid[1]) == 'x';
    // The prefix is stepped over because from_chars does not accept "0x". Parsing stops at the
    // first character that is no digit, so "0x419 Russian" still gives 0x419; a number too large
    // for 32 bits gives nothing.
    const char *first = lcid.data() + (hex ? 2 : 0);
    const auto [end, error] = std::from_chars(first, lcid.data() + lcid.size(), id, hex ? 16 : 10);
    if (error != std::errc() || end == first) return std::nullopt;
    // Primary language ids (the low ten bits) of the languages help files were commonly written in.
    static constexpr std::pair<std::uint32_t, std::string_view> kPrimary[] = {
        {0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"}, {0x07, "de"},
        {0x08, "el"}, {0x09, "en"}, {0x0A, "es"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x0D, "he"}, {0x0E, "hu"},
        {0x0F, "is"}, {0x10, "it"}, {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "no"}, {0x15, "pl"},
        {0x16, "pt"}, {0x18, "ro"}, {0x19, "ru"}, {0x1A, "hr"}, {0x1B, "sk"}, {0x1D, "sv"}, {0x1E, "th"},
        {0x1F, "tr"}, {0x21, "id"}, {0x22, "uk"}, {0x23, "be"}, {0x24, "sl"}, {0x25, "et"}, {0x26, "lv"},
        {0x27, "lt"}, {0x2A, "vi"}, {0x2D, "eu"},
    };
    for (const auto &[primary, tag] : kPrimary) {
        // The mask drops the sublanguage: 1049 is 0x419, which leaves 0x19, "ru"; 0x404 and 0x804
        // both leave 0x04, "zh".
        if ((id & 0x3FF) == primary) return std::string(tag);
    }
    return std::nullopt;
}

void HeaderHints::Feed(std::string_view bytes) {
    if (done_) return;
    const std::size_t start = header_.size() > 3 ? header_.size() - 3 : 0;
    // The subtraction cannot wrap: a buffer that reaches the limit sets done_, and a finished
    // object returns above.
    header_.append(bytes.substr(0, kMostHeaderBytes - header_.size()));
    std::string lowered = AsciiLowered(std::string_view(header_).substr(start));
    // The header ends where the first list or entry starts.
    std::size_t end = std::string::npos;
    for (const std::string_view tag : {"<ul", "<li", "<object type=\"text/sitemap\""}) {
        const std::size_t at = lowered.find(tag);
        if (at != std::string::npos && (end == std::string::npos || at < end)) end = at;
    }
    if (end != std::string::npos) {
        // The match was found relative to start, so start is added back. Cutting here keeps the
        // entries' own tags out of Read.
        header_.resize(start + end);
        done_ = true;
    } else if (header_.size() >= kMostHeaderBytes) {
        // With no list found by the limit, what was gathered is still parsed.
        done_ = true;
    }
    if (done_) Read();
}

void HeaderHints::Read() {
    const std::string header = AsciiLowered(header_);
    const std::string_view text(header);
    for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
        const std::size_t close = text.find('>', open);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(open, close - open);
        const std::string_view original = std::string_view(header_).substr(open, close - open);
        // Matching runs on the lowered copy, but a language tag should keep its written case
        // ("pt-BR"). The view must point into tag, as its offset there picks the same bytes from
        // the original.
        const auto originalOf = [&](std::string_view inLowered) {
            return original.substr(static_cast<std::size_t>(inLowered.data() - tag.data()), inLowered.size());
        };
        if (!charset_) {
            // <meta charset=X>, or charset=X inside a content="text/html; charset=X".
            if (const std::size_t at = tag.find("charset"); at != std::string_view::npos) {
                std::size_t i = at + 7;
                while (i < tag.size() && tag[i] == ' ') ++i;
                if (i < tag.size() && tag[i] == '=') {
                    ++i;
                    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '"' || tag[i] == '\'')) ++i;
                    std::size_t end = i;
                    while (end < tag.size() && IsNameByte(tag[end])) ++end;
                    // An empty value leaves charset_ unset, so a later tag can still supply it.
                    // The name is stored in lower case.
                    if (end > i) charset_ = std::string(tag.substr(i, end - i));
                }
            }
        }
        // A value that LanguageTag refuses leaves language_ empty, so later tags are still tried.
        if (language_) continue;
        if (tag.starts_with("<html")) {
            if (const auto lang = Attribute(tag, "lang")) language_ = LanguageTag(originalOf(*lang));
        } else if (tag.starts_with("<meta")) {
            const auto equiv = Attribute(tag, "http-equiv");
            const auto name = Attribute(tag, "name");
            if ((equiv && *equiv == "content-language") || (name && *name == "language")) {
                if (const auto content = Attribute(tag, "content"))
                    language_ = LanguageTag(originalOf(*content));
            }
        } else if (tag.starts_with("<param")) {
            const auto name = Attribute(tag, "name");
            if (name && (*name == "language" || *name == "lcid")) {
                if (const auto value = Attribute(tag, "value")) language_ = LanguageTag(originalOf(*value));
            }
        }
    }
}

}  // namespace quorvel::html5
