// What a conversion has to say about its index, for whoever runs it: the converter prints it, the
// window does not ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

class WarningSink {
public:
    virtual ~WarningSink() = default;
    // line is the index's line the message is about, 1 for the first; 0 when it is about no one line.
    virtual void Warn(std::uint64_t line, std::string_view message) = 0;
    // Whether to hear also what a reader passes over by design (Merge references, objects with nothing
    // usable, unbalanced lists). Whatever of the index is lost or read otherwise than written is told
    // in any case.
    virtual bool WantsPassedOver() const { return true; }
};

inline constexpr std::string_view kNoEntriesWarning = "no entries found; the page is empty";

// Index values longer than this are cut in messages.
inline constexpr std::size_t kShownValueBytes = 80;

// text made safe to print on a terminal: control characters (C0, DEL, and C1 whether written as UTF-8
// or as a lone byte) as \n, \r, \t or \xHH, so that no byte of an index or of a name the user typed
// can move the cursor, change colours or start a line of its own; other bytes stay as they are. Cut
// after limit bytes, at a character boundary, with "…".
std::string Printable(std::string_view text, std::size_t limit = std::string_view::npos);

}  // namespace quorvel
