#include "index/html5/EncodingGuess.h"

#include <uchardet/uchardet.h>

#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

std::string Lowered(std::string_view name) {
    std::string lower;
    for (const char c : name) lower += AsciiLower(c);
    return lower;
}

}  // namespace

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
    return name;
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
    return std::nullopt;
}

}  // namespace quorvel::html5
