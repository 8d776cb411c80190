// Texts of the web page too long to hold (a keyword or title the reader gave as a long value): each is
// decoded a slice at a time; its first kHeadBytes stay in the record, and the rest goes to a scratch
// file, named by a marker after the head. A decoded text never holds the control that starts a marker
// (ReplaceUnshowable makes it U+FFFD), so a marker cannot be forged by an index.
//
// The marker carries the whole text's fingerprint, by which it sorts (Collation::AppendSortKey), and
// two texts that are the same share one marker, so they merge and compare as one keyword. Everything
// that looks at a text's words (letter group, id, labels) sees its head, and a See Also name, held
// whole, never leads to such a keyword. The page writes every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "index/files/ScratchFile.h"
#include "index/html5/TextDecoding.h"
#include "index/page/PagePiece.h"

namespace quorvel::html5 {

class LongTexts {
public:
    // More than Collation::kCollatedBytes, so that a long text sorts by its head and fingerprint.
    static constexpr std::size_t kHeadBytes = 8 * 1024;
    static constexpr char kMarkerStart = '\x01';
    static constexpr std::size_t kMarkerSize = 1 + 3 * 16;

    // Appends to out the text value holds (HTML text of the index), decoded by decoder with its blanks
    // run together and trimmed, as AppendCollapsedBlanks(decoder.Decode(whole)) would: the head, and a
    // marker when there is more.
    void AppendCollapsed(const LongValue &value, ValueDecoder &decoder, std::string &out);

    // The fingerprint of the whole text (as Fingerprint() of it) when text ends in a marker.
    static std::optional<std::uint64_t> WholeFingerprint(std::string_view text);

    // Writes the bytes the marker at the start of at stands for through write, in pieces; returns the
    // marker's size. What only starts like a marker is written as U+FFFD, and its first byte taken.
    std::size_t ExpandMarker(std::string_view at, const std::function<void(std::string_view)> &write) const;

private:
    struct Tail {
        std::uint64_t at;
        std::uint64_t size;
        std::uint64_t low;  // of the text's fingerprint, whose high half keys tails_
    };
    ScratchSpace space_;
    // The tails written so far by their texts' fingerprints, so that one text gets one marker.
    std::unordered_map<std::uint64_t, Tail> tails_;
};

}  // namespace quorvel::html5
