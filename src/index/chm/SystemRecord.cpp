/*
 * Finds one setting by walking the records from the start until a code matches. Nothing is kept
 * between calls, so each lookup extracts the whole entry again. SystemText trims what SystemRecord
 * finds to usable text.
 */
#include "index/chm/SystemRecord.h"

#include <cstring>

namespace quorvel::chm {

namespace {

constexpr std::string_view kSystemEntry = "/#SYSTEM";
constexpr std::uint64_t kMostSystemBytes = 4 * kMiB;  // a few kilobytes in practice

std::uint16_t Word(std::string_view bytes, std::size_t at) {
    // Low byte first: 0x34 0x12 gives 0x1234. The caller makes sure that at + 1 is inside bytes.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

std::optional<std::string> SystemRecord(CompiledHelp &help, std::uint16_t code) {
    const CompiledHelpEntry *entry = help.Find(kSystemEntry);
    if (entry == nullptr) return std::nullopt;
    if (entry->length > kMostSystemBytes)
        help.Fail("damaged compiled help file (its system record is too large)");
    const std::string bytes = help.ExtractBytes(*entry);
    // A version word, then the records; one that claims more than is left ends the list.
    for (std::size_t at = 4; at + 4 <= bytes.size();) {
        const std::uint16_t recordCode = Word(bytes, at);
        const std::size_t length = Word(bytes, at + 2);
        at += 4;
        // The loop condition keeps at within bytes, so the difference cannot wrap. With 12 bytes
        // left, a length of 12 is taken and 13 ends the search.
        if (length > bytes.size() - at) break;
        if (recordCode == code) return bytes.substr(at, length);
        at += length;
    }
    return std::nullopt;
}

std::optional<std::string> SystemText(CompiledHelp &help, std::uint16_t code, bool name) {
    std::optional<std::string> text = SystemRecord(help, code);
    if (!text) return std::nullopt;
    text->resize(std::strlen(text->c_str()));
    if (name) {
        for (char &c : *text) {
            if (c == '\\') c = '/';  // written on Windows, where either separates folders
        }
    }
    // A record that is empty or starts with a NUL counts as missing.
    if (text->empty()) return std::nullopt;
    return text;
}

}  // namespace quorvel::chm
