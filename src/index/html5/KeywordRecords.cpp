#include "index/html5/KeywordRecords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quorvel::html5 {

namespace {

void PutNumber(std::string &out, std::uint64_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

void PutText(std::string &out, std::string_view text) {
    PutNumber(out, text.size());
    out.append(text);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Number() {
        std::uint64_t n = 0;
        for (int shift = 0; at_ < bytes_.size() && shift < 64; shift += 7) {
            const auto b = static_cast<unsigned char>(bytes_[at_++]);
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (b < 0x80) break;
        }
        return n;
    }
    std::string_view View() {
        const std::uint64_t size = Number();
        const std::string_view text = bytes_.substr(at_, static_cast<std::size_t>(size));
        at_ += text.size();
        return text;
    }
    void Text(std::string &out) {
        const std::uint64_t size = Number();
        out.assign(bytes_.substr(at_, static_cast<std::size_t>(size)));
        at_ = std::min(bytes_.size(), at_ + static_cast<std::size_t>(size));
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

void EncodeRecord(const KeywordRecord &record, std::string &out) {
    EncodeRecordHead(record.level, record.group, out);
    EncodeRecordBody(record, out);
}

void EncodeRecordHead(std::uint32_t level, std::uint32_t group, std::string &out) {
    PutNumber(out, level);
    PutNumber(out, group);
}

void EncodeRecordBody(const KeywordRecord &record, std::string &out) {
    PutText(out, record.text);
    PutNumber(out, record.target ? 1 : 0);
    if (record.target) PutText(out, *record.target);
    PutNumber(out, record.topics.size());
    for (const KeywordTopic &topic : record.topics) {
        PutText(out, topic.title);
        PutNumber(out, topic.target ? 1 : 0);
        if (topic.target) PutText(out, *topic.target);
    }
    PutNumber(out, record.seeAlso.size());
    for (const std::string &name : record.seeAlso) PutText(out, name);
}

std::string_view RecordBodyText(std::string_view body) {
    Reader in(body);
    return in.View();
}

void DecodeRecord(std::string_view bytes, KeywordRecord &record) {
    Reader in(bytes);
    record.level = static_cast<std::uint32_t>(in.Number());
    record.group = static_cast<std::uint32_t>(in.Number());
    in.Text(record.text);
    // A string kept from the record decoded before keeps its room.
    const auto optionalText = [&in](std::optional<std::string> &text) {
        if (in.Number() == 0) {
            text.reset();
            return;
        }
        if (!text) text.emplace();
        in.Text(*text);
    };
    optionalText(record.target);
    record.topics.resize(static_cast<std::size_t>(in.Number()));
    for (KeywordTopic &topic : record.topics) {
        in.Text(topic.title);
        optionalText(topic.target);
    }
    record.seeAlso.resize(static_cast<std::size_t>(in.Number()));
    for (std::string &name : record.seeAlso) in.Text(name);
}

namespace {

// The first bytes of blanks: space, tab, line breaks, and C2 of a no-break space (C2 A0).
constexpr std::array<bool, 256> kBlankStart = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '\xC2'}) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// How many bytes from the start, in blocks of eight, surely hold nothing to collapse: no control
// character, no C2, no two spaces in a row. Eight bytes are looked at together, as numbers.
std::size_t PlainBlocks(std::string_view text) {
    if constexpr (std::endian::native != std::endian::little) return 0;
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kEach = 0x0101010101010101ull;
    // The top bit of each byte that is 0.
    const auto zeros = [](std::uint64_t x) { return ~(((x & kLow) + kLow) | x | kLow); };
    std::size_t i = 0;
    // The byte after a block is read too, for two spaces across its end.
    for (; i + 8 < text.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t controls = zeros(w & (0xE0 * kEach));
        const std::uint64_t c2 = zeros(w ^ (0xC2 * kEach));
        const std::uint64_t spaces = zeros(w ^ (0x20 * kEach));
        const std::uint64_t pairs =
            (spaces & (spaces >> 8)) | ((spaces >> 63) & (text[i + 8] == ' ' ? 1 : 0));
        if ((controls | c2 | pairs) != 0) break;
    }
    return i;
}

}  // namespace

void AppendCollapsedBlanks(std::string_view text, std::string &out) {
    // Most texts have nothing to collapse: no blank at either end, no two in a row, only plain spaces.
    if (text.empty()) return;
    if (text.front() != ' ' && text.back() != ' ') {
        std::size_t i = PlainBlocks(text);
        for (; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (kBlankStart[c] && (c != ' ' || text[i + 1] == ' ')) break;
        }
        if (i == text.size()) {
            out.append(text);
            return;
        }
    }
    const std::size_t start = out.size();
    bool blank = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && !kBlankStart[static_cast<unsigned char>(text[end])]) ++end;
        if (end == i) {
            // A blank, or a C2 that starts some other character.
            const bool nbsp = text[i] == '\xC2';
            if (!nbsp || (i + 1 < text.size() && text[i + 1] == '\xA0')) {
                blank = true;
                i += nbsp ? 2 : 1;
                continue;
            }
            ++end;
        }
        if (blank && out.size() > start) out += ' ';
        blank = false;
        out.append(text.data() + i, end - i);
        i = end;
    }
}

std::string CollapseBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendCollapsedBlanks(text, out);
    return out;
}

}  // namespace quorvel::html5
