// Splitting sitemap bytes into tags the way an HTML tokenizer does: tag and attribute names in any
// letter case, values in double, single or no quotes (a '>' inside quotes does not end the tag), tags
// spread over lines or sharing one, comments and declarations skipped. Only the tags and attributes a
// sitemap uses are reported; text between tags is passed over. Values are handed on byte for byte:
// they are already HTML text, so nothing is decoded.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class SitemapTagName : unsigned char { Other, Object, Param, List, ListItem };

struct SitemapTag {
    SitemapTagName name = SitemapTagName::Other;
    bool closing = false;    // </...>
    std::uint64_t line = 0;  // of its '<'; lines are only counted when asked for, so 1 otherwise
    // The attributes the sitemap uses, as they stand; the first of a repeated attribute wins, as in HTML.
    std::optional<std::string_view> type;   // <object type=...>
    std::optional<std::string_view> param;  // <param name=...>
    std::optional<std::string_view> value;  // <param value=...>
};

// What can swallow the rest of the input when it is never closed.
enum class UnclosedKind : unsigned char { None, Comment, Declaration, Tag, Quote };

class SitemapTagSink {
public:
    virtual ~SitemapTagSink() = default;
    // The views are only valid during the call.
    virtual void OnTag(const SitemapTag &tag) = 0;
    // Recovery has reached the opening of what was never closed, on line; readRest tells whether what
    // follows is read again or passed over.
    virtual void OnUnclosed(UnclosedKind kind, std::uint64_t line, bool readRest) = 0;
};

// Push tokenizer: feed bytes in pieces of any size, then call Finish once. A piece boundary may fall
// anywhere, even inside a tag or a value; the state carries over.
//
// A comment, declaration, tag or quoted value that the input ends inside has swallowed everything
// after its opening, where a browser would lose it all. Instead, Recover() rewinds: the input is fed
// again from its start, the bytes before the opening are only counted (for its line), the opening
// '<' or quote is read as text, and what follows is read as usual. The tokenizer keeps no bytes for
// this, only the opening's offset: the caller can hand the input over again (a file is read again).
class SitemapTokenizer {
public:
    // Counting lines costs a pass over every byte, so it is only done when asked for.
    explicit SitemapTokenizer(SitemapTagSink &sink, bool countLines = false)
        : sink_(sink), countLines_(countLines) {}

    void Feed(std::string_view bytes);
    void Finish();

    // What the input read so far ends inside of.
    UnclosedKind OpenAtEnd() const;
    // Rewinds to recover from what is open at the end; then feed the input again from its start.
    // readRest false passes over everything after the opening instead, as a browser does.
    void Recover(bool readRest);

    // The last line that holds a byte read so far; 0 unless counting lines.
    std::uint64_t LastLine() const { return countLines_ ? (lineEnded_ && line_ > 1 ? line_ - 1 : line_) : 0; }

private:
    enum class State : unsigned char {
        Data,
        TagOpen,
        EndTagOpen,
        TagName,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        ValueDoubleQuoted,
        ValueSingleQuoted,
        ValueUnquoted,
        AfterQuotedValue,
        SelfClosing,
        MarkupOpen,
        MarkupDash,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentEndDash,
        CommentEnd,
        CommentEndBang,
        BogusComment,
    };
    enum Slot : unsigned char { kType, kParam, kValue, kSlots, kNoSlot = kSlots };

    // Tag and attribute names, kept only as far as telling ours apart needs: the first eight bytes,
    // each with its 0x20 bit set, packed into one integer. Setting that bit lower-cases a letter and
    // turns no other byte into a lower-case letter, so comparing with a name of lower-case letters
    // ignores case exactly, in one comparison.
    class ShortName {
    public:
        static constexpr std::size_t kCapacity = 8;
        static constexpr std::uint64_t Pack(std::string_view letters) {
            std::uint64_t packed = 0;
            for (std::size_t i = 0; i < letters.size() && i < kCapacity; ++i) packed |= Byte(letters[i], i);
            return packed;
        }
        void Clear() { packed_ = 0, size_ = 0; }
        void Append(char c) {
            if (size_ < kCapacity) packed_ |= Byte(c, size_);
            if (size_ <= kCapacity) ++size_;
        }
        // The bytes from..to, where limit is the end of the readable bytes.
        void Assign(const char *from, const char *to, const char *limit) {
            const auto size = static_cast<std::size_t>(to - from);
            if (std::endian::native == std::endian::little && size <= kCapacity && limit - from >= 8) {
                std::uint64_t word;
                std::memcpy(&word, from, 8);
                word |= 0x2020202020202020;
                packed_ = size < kCapacity ? word & ((std::uint64_t{1} << (8 * size)) - 1) : word;
                size_ = size;
                return;
            }
            Clear();
            for (; from < to && size_ <= kCapacity; ++from) Append(*from);
        }
        // letters is a literal of at most kCapacity lower-case letters.
        bool Is(std::string_view letters) const {
            return size_ == letters.size() && packed_ == Pack(letters);
        }

    private:
        static constexpr std::uint64_t Byte(char c, std::size_t at) {
            return std::uint64_t{static_cast<unsigned char>(c | 0x20)} << (8 * at);
        }
        std::uint64_t packed_ = 0;
        std::size_t size_ = 0;
    };

    const char *ScanWholeTag(const char *p, const char *end);
    std::string_view SkipToResumePoint(std::string_view bytes);
    void BeginTag(bool closing);
    void EndTagName();
    void EndAttributeName();
    std::optional<std::string_view> &Field(Slot slot);
    void AppendValue(const char *from, const char *to);
    void EmitTag();
    void CountLinesTo(const char *to);

    SitemapTagSink &sink_;
    const bool countLines_;
    State state_ = State::Data;

    ShortName tagName_;
    ShortName attributeName_;
    SitemapTag tag_;
    Slot slot_ = kNoSlot;        // where the value being read goes
    std::string owned_[kSlots];  // values of a tag read across pieces

    // Offsets from the start of the input, for recovery.
    std::uint64_t offset_ = 0;   // of the first byte of the current piece
    std::uint64_t tagAt_ = 0;    // of the '<' of the tag, comment or declaration being read
    std::uint64_t quoteAt_ = 0;  // of the quote of the value being read
    // While recovering: bytes before resumeAt_ are only counted, then reading goes on in resumeState_,
    // or, with skipRest_, stops.
    UnclosedKind recovering_ = UnclosedKind::None;
    std::uint64_t resumeAt_ = 0;
    State resumeState_ = State::Data;
    bool skipRest_ = false;
    bool passingOver_ = false;  // the rest of the input is passed over

    std::uint64_t line_ = 1;
    const char *counted_ = nullptr;  // bytes of the current piece before this are counted
    bool afterCR_ = false;           // a CR LF split over two pieces is one line end
    bool lineEnded_ = false;         // the last byte counted ended a line
};

}  // namespace quorvel
