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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/files/ScratchFile.h"
#include "index/page/ScratchValue.h"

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
    // In place of value, a value longer than the budget, when long values are streamed.
    const LongValue *longValue = nullptr;
};

// What can swallow the rest of the input when it is never closed.
enum class UnclosedKind : unsigned char { None, Comment, Declaration, Tag, Quote };

// Where something never closed began: the offset of its '<' or quote in the input, and its line once
// known (0 before).
struct UnclosedAt {
    UnclosedKind kind = UnclosedKind::None;
    std::uint64_t at = 0;
    std::uint64_t line = 0;
    std::uint64_t lineEndsFromTag = 0;  // of a quote: the line ends between its tag's '<' and it
};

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
// after its opening, where a browser would lose it all. Instead it is recovered: the opening '<' or
// quote is read as text and what follows is read as usual. That reading may in turn end inside
// something, up to kMostRecoveries times; the next is passed over, as a browser does.
//
// No bytes are kept for this, and the input is read at most once more whatever it holds: while the
// tokenizer is inside something that crossed the end of a piece, a silent twin (a shadow) reads on
// from just after its opening, as recovery would, and its own shadows do the same for it. At the end
// the chain of shadows tells every opening recovery will meet (Recoveries()); Rewind() then has the
// input fed again from its start and acts on each as it is reached. Shadows live only while a piece
// boundary falls inside what they stand for, so a well-formed input costs nothing extra.
class SitemapTokenizer {
public:
    static constexpr std::size_t kMostRecoveries = 8;

    // Counting lines costs a pass over every byte, so it is only done when asked for.
    explicit SitemapTokenizer(SitemapTagSink &sink, bool countLines = false)
        : sink_(&sink), countLines_(countLines) {}
    ~SitemapTokenizer();
    SitemapTokenizer(const SitemapTokenizer &) = delete;
    SitemapTokenizer &operator=(const SitemapTokenizer &) = delete;

    // A value read across pieces that grows past this many bytes waits in a scratch file until its tag
    // ends, so that an unclosed quote costs no memory however much it swallows.
    static constexpr std::size_t kValueBudget = 1 << 20;
    void SetValueBudget(std::size_t bytes) { valueBudget_ = bytes; }
    // A param value longer than the budget is then told as a long value read from its scratch file,
    // rather than read back whole.
    void StreamLongValues() { streamValues_ = true; }
    // An object's type and a param's name are only ever compared with short names and shown in
    // messages cut far shorter: past this many bytes the rest is passed over, never held.
    static constexpr std::size_t kMostNameBytes = 1024;

    void Feed(std::string_view bytes);
    void Finish();

    // What the input read so far ends inside of.
    UnclosedKind OpenAtEnd() const;
    // Every opening that recovery from the end of what was read will reach, in order: the last of
    // kMostRecoveries + 1 is passed over with what follows it.
    std::vector<UnclosedAt> Recoveries() const;
    // Rewinds to recover at each of plan, where the input is fed again from its start. passOverToFirst:
    // the bytes before the first were read already, so they are only counted.
    void Rewind(std::vector<UnclosedAt> plan, bool passOverToFirst);
    // The recoveries made so far, with their lines.
    const std::vector<UnclosedAt> &Recovered() const { return recovered_; }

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

    // A shadow: no sink, no values, no lines; depth recoveries below the tokenizer that made it.
    explicit SitemapTokenizer(std::size_t depth) : sink_(nullptr), countLines_(false), depth_(depth) {}
    std::unique_ptr<SitemapTokenizer> Clone(std::size_t depth) const;
    std::size_t Depth() const { return depth_ + recovered_.size(); }

    void Read(std::string_view bytes);
    void CountOnly(std::string_view bytes);
    void Recover(const UnclosedAt &opening, char openingByte);
    void FollowWithShadows(std::string_view piece, std::uint64_t pieceAt);
    const char *ScanWholeTag(const char *p, const char *end);
    void BeginTag(bool closing);
    void EndTagName();
    void EndAttributeName();
    std::optional<std::string_view> &Field(Slot slot);
    // The field being read set to a value whole in the piece, a name or type cut to kMostNameBytes.
    void SetField(std::string_view whole);
    void AppendValue(const char *from, const char *to);
    void Unspill();
    void DropSpill(int slot);
    void EmitTag();
    void CountLinesTo(const char *to);
    // The line ends in from..to, afterCR telling whether the byte before from was a CR.
    static std::uint64_t CountLineEnds(const char *from, const char *to, bool &afterCR);

    SitemapTagSink *sink_;  // none for a shadow
    const bool countLines_;
    State state_ = State::Data;

    ShortName tagName_;
    ShortName attributeName_;
    SitemapTag tag_;
    Slot slot_ = kNoSlot;        // where the value being read goes
    std::string owned_[kSlots];  // values of a tag read across pieces
    // The first bytes of each long value, in a scratch file opened when first needed.
    std::size_t valueBudget_ = kValueBudget;
    bool streamValues_ = false;
    ScratchSpace spills_[kSlots];
    std::optional<ScratchValue> longValue_;  // what tag_.longValue points to

    // Offsets from the start of the input, for recovery.
    std::uint64_t offset_ = 0;   // of the first byte of the current piece
    std::uint64_t tagAt_ = 0;    // of the '<' of the tag, comment or declaration being read
    std::uint64_t quoteAt_ = 0;  // of the quote of the value being read

    // The shadows reading on as if the '<' at tagAt_, or the quote at quoteAt_, were text, with the
    // offset each started at.
    enum Shadow : unsigned char { kTagShadow, kQuoteShadow, kShadows };
    std::unique_ptr<SitemapTokenizer> shadows_[kShadows];
    std::uint64_t shadowFrom_[kShadows] = {};
    std::size_t depth_ = 0;
    // The line ends from the '<' at tagLinesFrom_ - 1 to the end of what was read, while that tag
    // crosses piece ends, and from it to the quote the quote's shadow began after.
    std::uint64_t tagLinesFrom_ = 0;
    std::uint64_t tagLineEnds_ = 0;
    bool tagAfterCR_ = false;
    std::uint64_t quoteLineEnds_ = 0;

    // Recovery: the openings to act on as they are reached, the next of them, whether the bytes up
    // to it are only counted, and those acted on. Lines are counted from the rewind on, for the
    // warnings.
    std::vector<UnclosedAt> plan_;
    std::size_t planned_ = 0;
    bool countingOnly_ = false;
    bool rewound_ = false;
    std::vector<UnclosedAt> recovered_;
    bool passingOver_ = false;  // the rest of the input is passed over

    std::uint64_t line_ = 1;
    const char *counted_ = nullptr;  // bytes of the current piece before this are counted
    bool afterCR_ = false;           // a CR LF split over two pieces is one line end
    bool lineEnded_ = false;         // the last byte counted ended a line
};

}  // namespace quorvel
