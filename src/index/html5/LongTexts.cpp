#include "index/html5/LongTexts.h"

#include <algorithm>
#include <charconv>

#include "index/html5/KeywordRecords.h"
#include "index/text/Fingerprint.h"

namespace quorvel::html5 {

namespace {

// What is read, decoded and written at a time.
constexpr std::size_t kSlice = 64 * 1024;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsBlankStart(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsReferenceByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
}

// Where raw bytes may be cut so that each part decodes as the whole would: after a space, which ends
// any character reference and is no part of a character in any encoding an index can be read in.
// In UTF-8, failing that, before a character that is whole and before any reference still open.
// 0 when there is no such place yet.
std::size_t SafeCut(std::string_view raw, bool utf8) {
    const std::size_t space = raw.find_last_of(" \t");
    if (space != std::string_view::npos) return space + 1;
    if (!utf8) return 0;
    std::size_t cut = raw.size();
    while (cut > 0 && (static_cast<unsigned char>(raw[cut - 1]) & 0xC0) == 0x80) --cut;
    if (cut > 0 && static_cast<unsigned char>(raw[cut - 1]) >= 0xC0) --cut;
    const std::size_t amp = raw.substr(0, cut).rfind('&');
    if (amp != std::string_view::npos &&
        std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(amp) + 1,
                    raw.begin() + static_cast<std::ptrdiff_t>(cut), IsReferenceByte))
        cut = amp;
    return cut;
}

void PutHex(std::uint64_t n, std::string &out) {
    for (int shift = 60; shift >= 0; shift -= 4) out += "0123456789abcdef"[(n >> shift) & 0xF];
}

bool GetHex(std::string_view text, std::uint64_t &n) {
    return text.size() == 16 &&
           std::from_chars(text.data(), text.data() + 16, n, 16).ptr == text.data() + 16 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c != '-' && c != '+'; });
}

// A text decoded a piece at a time, blanks run together across the pieces: the head into out, the
// rest to space.
class CollapsedText {
public:
    CollapsedText(std::string &out, ScratchSpace &space) : out_(out), start_(out.size()), space_(space) {}

    void Add(std::string_view decoded) {
        if (decoded.empty()) return;
        piece_.clear();
        AppendCollapsedBlanks(decoded, piece_);
        const bool leading = IsBlankStart(decoded.front()) || decoded.starts_with("\xC2\xA0");
        const bool trailing = IsBlankStart(decoded.back()) || decoded.ends_with("\xC2\xA0");
        if (piece_.empty()) {
            blank_ = true;
            return;
        }
        if (any_ && (blank_ || leading)) Put(" ");
        Put(piece_);
        any_ = true;
        blank_ = trailing;
    }

    // The tail written, if any: where it starts and its size; and the fingerprint of the whole.
    bool HasTail() const { return tailStarted_; }
    std::uint64_t TailAt() const { return tailAt_; }
    std::uint64_t TailSize() const { return tailSize_; }
    NameFingerprint Whole() {
        FlushTail();
        return whole_.Fingerprint();
    }

private:
    void Put(std::string_view bytes) {
        whole_.Add(bytes);
        if (!tailStarted_) {
            out_.append(bytes);
            if (out_.size() - start_ <= LongTexts::kHeadBytes) return;
            // The head ends at a whole character; the rest begins the tail.
            std::size_t cut = start_ + LongTexts::kHeadBytes;
            while (cut > start_ && (static_cast<unsigned char>(out_[cut]) & 0xC0) == 0x80) --cut;
            tail_.assign(out_, cut);
            out_.resize(cut);
            tailStarted_ = true;
        } else {
            tail_.append(bytes);
        }
        if (tail_.size() >= kSlice) FlushTail();
    }

    void FlushTail() {
        if (tail_.empty()) return;
        const std::uint64_t at = space_.Append(tail_);
        if (tailSize_ == 0) tailAt_ = at;
        tailSize_ += tail_.size();
        tail_.clear();
    }

    std::string &out_;
    const std::size_t start_;
    ScratchSpace &space_;
    NameFingerprinter whole_;
    std::string piece_;
    std::string tail_;
    bool any_ = false;
    bool blank_ = false;
    bool tailStarted_ = false;
    std::uint64_t tailAt_ = 0;
    std::uint64_t tailSize_ = 0;
};

}  // namespace

void LongTexts::AppendCollapsed(const LongValue &value, ValueDecoder &decoder, std::string &out) {
    CollapsedText text(out, space_);
    std::string raw;
    const std::uint64_t size = value.Size();
    std::uint64_t read = 0;
    while (read < size) {
        const std::size_t old = raw.size();
        const auto more = static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, size - read));
        raw.resize(old + more);
        value.Read(read, raw.data() + old, more);
        read += more;
        const std::size_t cut = read < size ? SafeCut(raw, decoder.IsUtf8()) : raw.size();
        if (cut == 0) continue;  // no place to cut yet: read on
        text.Add(decoder.Decode(std::string_view(raw).substr(0, cut)));
        raw.erase(0, cut);
    }
    if (!text.HasTail()) return;
    const NameFingerprint whole = text.Whole();
    Tail tail{text.TailAt(), text.TailSize(), whole.low};
    const auto [known, added] = tails_.try_emplace(whole.high, tail);
    if (!added && known->second.size == tail.size && known->second.low == tail.low) tail = known->second;
    out += kMarkerStart;
    PutHex(tail.at, out);
    PutHex(tail.size, out);
    PutHex(whole.high, out);
}

std::optional<std::uint64_t> LongTexts::WholeFingerprint(std::string_view text) {
    if (text.size() < kMarkerSize || text[text.size() - kMarkerSize] != kMarkerStart) return std::nullopt;
    std::uint64_t fingerprint = 0;
    if (!GetHex(text.substr(text.size() - 16), fingerprint)) return std::nullopt;
    return fingerprint;
}

std::size_t LongTexts::ExpandMarker(std::string_view at,
                                    const std::function<void(std::string_view)> &write) const {
    std::uint64_t offset = 0, size = 0, fingerprint = 0;
    if (at.size() < kMarkerSize || at[0] != kMarkerStart || !GetHex(at.substr(1, 16), offset) ||
        !GetHex(at.substr(17, 16), size) || !GetHex(at.substr(33, 16), fingerprint) ||
        offset + size > space_.Size() || offset + size < offset) {
        write(kReplacement);
        return 1;
    }
    std::string slice;
    for (std::uint64_t done = 0; done < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, size - done));
        slice.resize(n);
        space_.ReadAt(offset + done, slice.data(), n);
        write(slice);
        done += n;
    }
    return kMarkerSize;
}

}  // namespace quorvel::html5
