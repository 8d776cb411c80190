#include "index/sitemap/SitemapTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "index/files/ScratchFile.h"
#include "index/text/ByteScan.h"

namespace quorvel {

namespace {

// Byte classes, looked up once per byte in the loops that walk names.
enum : unsigned char {
    kSpace = 1,          // HTML whitespace: tab, LF, FF, CR, space
    kAlpha = 2,          // ASCII letters, which alone may start a tag name
    kEndsTagName = 4,    // whitespace, '/', '>'
    kEndsAttribute = 8,  // whitespace, '/', '>', '='
};

constexpr std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> table{};
    for (const std::size_t c : {0x09u, 0x0Au, 0x0Cu, 0x0Du, 0x20u})
        table[c] = kSpace | kEndsTagName | kEndsAttribute;
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = kAlpha;
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = kAlpha;
    table['/'] = kEndsTagName | kEndsAttribute;
    table['>'] = kEndsTagName | kEndsAttribute;
    table['='] = kEndsAttribute;
    return table;
}();

bool Is(char c, unsigned char cls) {
    return (kClass[static_cast<unsigned char>(c)] & cls) != 0;
}

// The bytes the loops over long runs look for, many bytes at a time.
constexpr ByteSet kTagOpen("<"), kDoubleQuote("\""), kSingleQuote("'"), kDash("-"), kTagClose(">");
constexpr ByteSet kEndsUnquotedValue("\t\n\f\r >"), kLineEnds("\r\n");

// The first byte of set in [from, end), or nullptr. Markup is dense: the byte is most often near.
const char *Find(const char *from, const char *end, const ByteSet &set) {
    const char *found = FindFirstOfNear(from, end, set);
    return found == end ? nullptr : found;
}

const char *SkipSpaces(const char *p, const char *end) {
    while (p < end && Is(*p, kSpace)) ++p;
    return p;
}

}  // namespace

void SitemapTokenizer::Feed(std::string_view bytes) {
    const std::string_view piece = bytes;
    const std::uint64_t pieceAt = offset_;
    while (!passingOver_ && planned_ < plan_.size()) {
        // A quote whose recovery leaves its tag open: the tag's recovery goes back to before the
        // quote, and what was read in between gave nothing, so both are acted on at the tag.
        const bool quoteThenTag = plan_[planned_].kind == UnclosedKind::Quote &&
                                  planned_ + 1 < plan_.size() && plan_[planned_ + 1].at < plan_[planned_].at;
        const UnclosedAt &first = plan_[planned_ + (quoteThenTag ? 1 : 0)];
        if (first.at - offset_ >= bytes.size()) break;
        const auto before = static_cast<std::size_t>(first.at - offset_);
        if (countingOnly_) {
            CountOnly(bytes.substr(0, before));
        } else {
            Read(bytes.substr(0, before));
        }
        CountOnly(bytes.substr(before, 1));  // the opening, which is no line end
        countingOnly_ = false;
        if (quoteThenTag) {
            UnclosedAt quote = plan_[planned_++];
            if (countLines_ || rewound_) quote.line = line_ + quote.lineEndsFromTag;
            Recover(quote, '\0');
        }
        if (!passingOver_) {
            UnclosedAt opening = plan_[planned_];
            if (countLines_ || rewound_) opening.line = line_;
            Recover(opening, bytes[before]);
        }
        ++planned_;
        bytes.remove_prefix(before + 1);
    }
    if (passingOver_) return;
    if (countingOnly_) {
        CountOnly(bytes);
        return;
    }
    Read(bytes);
    if (planned_ == plan_.size()) FollowWithShadows(piece, pieceAt);
}

// Nearly every tag lies whole within one piece; ScanWholeTag reads those in one go. Only a tag cut by
// the end of a piece, and comments and declarations, go through the state machine below, which
// reads byte by byte and can stop and resume anywhere. Both follow the same HTML rules.
void SitemapTokenizer::Read(std::string_view bytes) {
    const char *const base = bytes.data();
    const char *p = base;
    const char *const end = p + bytes.size();
    counted_ = p;

    while (p < end) {
        switch (state_) {
            case State::Data: {
                const char *open = Find(p, end, kTagOpen);
                if (!open) {
                    p = end;
                    break;
                }
                if (countLines_) CountLinesTo(open);
                tag_.line = line_;
                if (const char *after = ScanWholeTag(open + 1, end)) {
                    p = after;
                } else {
                    tagAt_ = offset_ + static_cast<std::uint64_t>(open - base);
                    p = open + 1;
                    state_ = State::TagOpen;
                }
                break;
            }
            case State::TagOpen:
                if (Is(*p, kAlpha)) {
                    BeginTag(false);
                } else if (*p == '/') {
                    ++p;
                    state_ = State::EndTagOpen;
                } else if (*p == '!') {
                    ++p;
                    state_ = State::MarkupOpen;
                } else if (*p == '?') {
                    state_ = State::BogusComment;
                } else {
                    state_ = State::Data;  // a lone '<' is text
                }
                break;
            case State::EndTagOpen:
                if (Is(*p, kAlpha)) {
                    BeginTag(true);
                } else if (*p == '>') {
                    ++p;
                    state_ = State::Data;
                } else {
                    state_ = State::BogusComment;
                }
                break;
            case State::TagName:
                for (; p < end && !Is(*p, kEndsTagName); ++p) tagName_.Append(*p);
                if (p == end) break;
                EndTagName();
                if (*p == '>') {
                    EmitTag();
                } else {
                    state_ = *p == '/' ? State::SelfClosing : State::BeforeAttributeName;
                }
                ++p;
                break;
            case State::BeforeAttributeName:
                p = SkipSpaces(p, end);
                if (p == end) break;
                if (*p == '/' || *p == '>') {
                    state_ = State::AfterAttributeName;
                } else {
                    attributeName_.Clear();
                    if (*p == '=') attributeName_.Append(*p++);  // an attribute may be named "="
                    state_ = State::AttributeName;
                }
                break;
            case State::AttributeName:
                for (; p < end && !Is(*p, kEndsAttribute); ++p) attributeName_.Append(*p);
                if (p == end) break;
                EndAttributeName();
                if (*p == '=') {
                    ++p;
                    state_ = State::BeforeAttributeValue;
                } else {
                    state_ = State::AfterAttributeName;
                }
                break;
            case State::AfterAttributeName:
                p = SkipSpaces(p, end);
                if (p == end) break;
                if (*p == '/') {
                    ++p;
                    state_ = State::SelfClosing;
                } else if (*p == '=') {
                    ++p;
                    state_ = State::BeforeAttributeValue;
                } else if (*p == '>') {
                    ++p;
                    EmitTag();
                } else {
                    attributeName_.Clear();
                    state_ = State::AttributeName;
                }
                break;
            case State::BeforeAttributeValue:
                p = SkipSpaces(p, end);
                if (p == end) break;
                if (*p == '"' || *p == '\'') {
                    quoteAt_ = offset_ + static_cast<std::uint64_t>(p - base);
                    state_ = *p++ == '"' ? State::ValueDoubleQuoted : State::ValueSingleQuoted;
                } else if (*p == '>') {
                    ++p;
                    EmitTag();
                } else {
                    state_ = State::ValueUnquoted;
                }
                break;
            case State::ValueDoubleQuoted:
            case State::ValueSingleQuoted: {
                const char *close =
                    Find(p, end, state_ == State::ValueDoubleQuoted ? kDoubleQuote : kSingleQuote);
                const char *stop = close ? close : end;
                AppendValue(p, stop);
                p = stop;
                if (close) {
                    ++p;
                    state_ = State::AfterQuotedValue;
                }
                break;
            }
            case State::ValueUnquoted: {
                const char *stop = FindFirstOf(p, end, kEndsUnquotedValue);
                AppendValue(p, stop);
                p = stop;
                if (p == end) break;
                if (*p++ == '>') {
                    EmitTag();
                } else {
                    state_ = State::BeforeAttributeName;
                }
                break;
            }
            case State::AfterQuotedValue:
                if (Is(*p, kSpace)) {
                    ++p;
                    state_ = State::BeforeAttributeName;
                } else if (*p == '/') {
                    ++p;
                    state_ = State::SelfClosing;
                } else if (*p == '>') {
                    ++p;
                    EmitTag();
                } else {
                    state_ = State::BeforeAttributeName;
                }
                break;
            case State::SelfClosing:
                if (*p == '>') {
                    ++p;
                    EmitTag();
                } else {
                    state_ = State::BeforeAttributeName;
                }
                break;
            case State::MarkupOpen:
                if (*p == '-') {
                    ++p;
                    state_ = State::MarkupDash;
                } else {
                    state_ = State::BogusComment;  // <!DOCTYPE ...> and the like
                }
                break;
            case State::MarkupDash:
                if (*p == '-') {
                    ++p;
                    state_ = State::CommentStart;
                } else {
                    state_ = State::BogusComment;
                }
                break;
            case State::CommentStart:
            case State::CommentStartDash:
                // "<!-->" and "<!--->" are whole, empty comments.
                if (*p == '-' && state_ == State::CommentStart) {
                    ++p;
                    state_ = State::CommentStartDash;
                } else if (*p == '-') {
                    ++p;
                    state_ = State::CommentEnd;
                } else if (*p == '>') {
                    ++p;
                    state_ = State::Data;
                } else {
                    state_ = State::Comment;
                }
                break;
            case State::Comment: {
                const char *dash = Find(p, end, kDash);
                p = dash ? dash + 1 : end;
                if (dash) state_ = State::CommentEndDash;
                break;
            }
            case State::CommentEndDash:
                if (*p == '-') {
                    ++p;
                    state_ = State::CommentEnd;
                } else {
                    state_ = State::Comment;
                }
                break;
            case State::CommentEnd:
                if (*p == '>') {
                    ++p;
                    state_ = State::Data;
                } else if (*p == '!') {
                    ++p;
                    state_ = State::CommentEndBang;
                } else if (*p == '-') {
                    ++p;
                } else {
                    state_ = State::Comment;
                }
                break;
            case State::CommentEndBang:
                if (*p == '-') {
                    ++p;
                    state_ = State::CommentEndDash;
                } else if (*p == '>') {
                    ++p;
                    state_ = State::Data;
                } else {
                    state_ = State::Comment;
                }
                break;
            case State::BogusComment: {
                const char *close = Find(p, end, kTagClose);
                p = close ? close + 1 : end;
                if (close) state_ = State::Data;
                break;
            }
        }
    }
    if (countLines_ || rewound_) CountLinesTo(end);
    offset_ += bytes.size();
}

void SitemapTokenizer::CountOnly(std::string_view bytes) {
    counted_ = bytes.data();
    if (countLines_ || rewound_) CountLinesTo(bytes.data() + bytes.size());
    offset_ += bytes.size();
}

UnclosedKind SitemapTokenizer::OpenAtEnd() const {
    switch (state_) {
        // Only "<", "</", "<!" or "<!-" at the very end: nothing follows them that could be lost.
        case State::Data:
        case State::TagOpen:
        case State::EndTagOpen:
        case State::MarkupOpen:
        case State::MarkupDash:
            return UnclosedKind::None;
        case State::ValueDoubleQuoted:
        case State::ValueSingleQuoted:
            return UnclosedKind::Quote;
        case State::CommentStart:
        case State::CommentStartDash:
        case State::Comment:
        case State::CommentEndDash:
        case State::CommentEnd:
        case State::CommentEndBang:
            return UnclosedKind::Comment;
        case State::BogusComment:
            return UnclosedKind::Declaration;
        default:
            return UnclosedKind::Tag;
    }
}

std::vector<UnclosedAt> SitemapTokenizer::Recoveries() const {
    std::vector<UnclosedAt> chain;
    const SitemapTokenizer *reader = passingOver_ ? nullptr : this;
    while (reader && recovered_.size() + chain.size() <= kMostRecoveries) {
        const UnclosedKind kind = reader->OpenAtEnd();
        if (kind == UnclosedKind::None) break;
        const Shadow shadow = kind == UnclosedKind::Quote ? kQuoteShadow : kTagShadow;
        const std::uint64_t at = shadow == kQuoteShadow ? reader->quoteAt_ : reader->tagAt_;
        chain.push_back({kind, at, 0, shadow == kQuoteShadow ? reader->quoteLineEnds_ : 0});
        reader = reader->shadowFrom_[shadow] == at + 1 ? reader->shadows_[shadow].get() : nullptr;
    }
    return chain;
}

void SitemapTokenizer::Rewind(std::vector<UnclosedAt> plan, bool passOverToFirst) {
    plan_ = std::move(plan);
    planned_ = 0;
    countingOnly_ = passOverToFirst && !plan_.empty();
    // The lines of the openings are only known by counting up to them.
    rewound_ = rewound_ || countingOnly_;
    for (auto &shadow : shadows_) shadow.reset();
    offset_ = 0;
    line_ = 1;
    afterCR_ = lineEnded_ = false;
}

// At an opening the plan names: it is read as text, or, past the last recovery, what follows it is
// passed over.
void SitemapTokenizer::Recover(const UnclosedAt &opening, char openingByte) {
    const bool readRest = recovered_.size() < kMostRecoveries;
    const UnclosedAt &done = recovered_.emplace_back(opening);
    if (sink_) sink_->OnUnclosed(done.kind, done.line, readRest);
    if (!readRest) {
        passingOver_ = true;
        state_ = State::Data;
    } else if (done.kind == UnclosedKind::Quote) {
        // The tag as read up to its quote stands; the quote becomes the first character of an
        // unquoted value.
        state_ = State::ValueUnquoted;
        if (slot_ != kNoSlot) {
            DropSpill(slot_);
            owned_[slot_].assign(1, openingByte);
            Field(slot_) = owned_[slot_];
        }
    } else {
        state_ = State::Data;
    }
}

// After a piece: a shadow reads on from just after the opening of what this reader is inside, for each
// such opening (a tag's '<', and a quote within it), from the piece the opening is in. A shadow whose
// opening has been closed is done with.
void SitemapTokenizer::FollowWithShadows(std::string_view piece, std::uint64_t pieceAt) {
    const bool inTag = state_ != State::Data && !passingOver_;
    const bool inQuote = state_ == State::ValueDoubleQuoted || state_ == State::ValueSingleQuoted;
    const std::uint64_t from[kShadows] = {tagAt_ + 1, quoteAt_ + 1};
    const bool open[kShadows] = {inTag, inQuote};
    for (int k = 0; k < kShadows; ++k) {
        if (!shadows_[k]) continue;
        if (open[k] && shadowFrom_[k] == from[k]) {
            shadows_[k]->Feed(piece);
        } else {
            shadows_[k].reset();
        }
    }
    if (Depth() >= kMostRecoveries) return;
    // The line ends from a tag's '<' on, for the line of a quote in it, should the quote's recovery go
    // back to the tag.
    std::size_t counted = 0;
    if (inTag && tagLinesFrom_ != from[kTagShadow]) {
        if (tagAt_ < pieceAt) return;  // a tag that never crossed a piece end has no shadows
        tagLinesFrom_ = from[kTagShadow];
        tagLineEnds_ = 0;
        tagAfterCR_ = false;
        counted = static_cast<std::size_t>(tagAt_ - pieceAt);
    }
    if (inQuote && !shadows_[kQuoteShadow] && quoteAt_ >= pieceAt) {
        bool afterCR = tagAfterCR_;
        const char *const quote = piece.data() + (quoteAt_ - pieceAt);
        quoteLineEnds_ = tagLineEnds_ + CountLineEnds(piece.data() + counted, quote, afterCR);
    }
    if (inTag)
        tagLineEnds_ += CountLineEnds(piece.data() + counted, piece.data() + piece.size(), tagAfterCR_);

    const auto spawn = [&](Shadow k, State state) {
        auto shadow = std::unique_ptr<SitemapTokenizer>(new SitemapTokenizer(Depth() + 1));
        shadow->state_ = state;
        shadow->offset_ = from[k];
        shadow->tagAt_ = tagAt_;
        if (k == kQuoteShadow) {
            // It reads on inside this reader's tag, whose line ends up to the quote are known.
            shadow->tagLinesFrom_ = from[kTagShadow];
            shadow->tagLineEnds_ = quoteLineEnds_;
        }
        shadow->Feed(piece.substr(static_cast<std::size_t>(from[k] - pieceAt)));
        shadowFrom_[k] = from[k];
        shadows_[k] = std::move(shadow);
    };
    if (inTag && !shadows_[kTagShadow] && tagAt_ >= pieceAt) spawn(kTagShadow, State::Data);
    if (inQuote && !shadows_[kQuoteShadow] && quoteAt_ >= pieceAt) {
        spawn(kQuoteShadow, State::ValueUnquoted);
        // The quote's shadow is still inside this reader's tag, whose shadow it shares: a copy, one
        // recovery deeper.
        SitemapTokenizer &quoted = *shadows_[kQuoteShadow];
        if (quoted.state_ != State::Data && quoted.tagAt_ == tagAt_ && !quoted.shadows_[kTagShadow] &&
            shadows_[kTagShadow] && quoted.Depth() < kMostRecoveries) {
            quoted.shadows_[kTagShadow] = shadows_[kTagShadow]->Clone(quoted.Depth() + 1);
            quoted.shadowFrom_[kTagShadow] = from[kTagShadow];
        }
    }
}

std::unique_ptr<SitemapTokenizer> SitemapTokenizer::Clone(std::size_t depth) const {
    auto copy = std::unique_ptr<SitemapTokenizer>(new SitemapTokenizer(depth));
    copy->state_ = state_;
    copy->offset_ = offset_;
    copy->tagAt_ = tagAt_;
    copy->quoteAt_ = quoteAt_;
    copy->tagLinesFrom_ = tagLinesFrom_;
    copy->tagLineEnds_ = tagLineEnds_;
    copy->tagAfterCR_ = tagAfterCR_;
    copy->quoteLineEnds_ = quoteLineEnds_;
    if (depth >= kMostRecoveries) return copy;
    for (int k = 0; k < kShadows; ++k) {
        if (!shadows_[k]) continue;
        copy->shadows_[k] = shadows_[k]->Clone(depth + 1);
        copy->shadowFrom_[k] = shadowFrom_[k];
    }
    return copy;
}

// p is just past a '<'. Returns the byte after the tag's '>', or nullptr when this is no start or end
// tag or it runs past end; the state machine then reads it from the '<'. Values are left pointing
// into the piece, which is safe because the tag is reported before this returns.
const char *SitemapTokenizer::ScanWholeTag(const char *p, const char *end) {
    const bool closing = p < end && *p == '/';
    if (closing) ++p;
    if (p == end || !Is(*p, kAlpha)) return nullptr;
    BeginTag(closing);
    const char *name = p;
    while (p < end && !Is(*p, kEndsTagName)) ++p;
    if (p == end) return nullptr;
    tagName_.Assign(name, p, end);
    EndTagName();
    for (;;) {
        // Before an attribute name, after a quoted value, or after a '/' that did not close the tag.
        p = SkipSpaces(p, end);
        if (p == end) return nullptr;
        if (*p == '>') break;
        if (*p == '/') {
            ++p;
            if (p == end) return nullptr;
            if (*p == '>') break;
            continue;
        }
        name = p;
        if (*p == '=') ++p;  // an attribute may be named "="
        while (p < end && !Is(*p, kEndsAttribute)) ++p;
        attributeName_.Assign(name, p, end);
        EndAttributeName();
        p = SkipSpaces(p, end);
        if (p == end) return nullptr;
        if (*p != '=') continue;  // no value; '/', '>' or the next name follows
        p = SkipSpaces(p + 1, end);
        if (p == end) return nullptr;
        if (*p == '>') break;
        if (*p == '"' || *p == '\'') {
            const char *close = Find(p + 1, end, *p == '"' ? kDoubleQuote : kSingleQuote);
            if (!close) return nullptr;
            if (slot_ != kNoSlot) SetField(std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)));
            p = close + 1;
            continue;
        }
        const char *stop = FindFirstOf(p, end, kEndsUnquotedValue);
        if (stop == end) return nullptr;
        if (slot_ != kNoSlot) SetField(std::string_view(p, static_cast<std::size_t>(stop - p)));
        p = stop;
        if (*p == '>') break;
        ++p;
    }
    EmitTag();
    return p + 1;
}

SitemapTokenizer::~SitemapTokenizer() = default;

void SitemapTokenizer::Finish() {
    state_ = State::Data;
    passingOver_ = false;
    for (auto &shadow : shadows_) shadow.reset();
}

void SitemapTokenizer::BeginTag(bool closing) {
    for (int slot = 0; slot < kSlots; ++slot) DropSpill(slot);
    tagName_.Clear();
    tag_.name = SitemapTagName::Other;
    tag_.closing = closing;
    tag_.type.reset();
    tag_.param.reset();
    tag_.value.reset();
    slot_ = kNoSlot;
    state_ = State::TagName;
}

void SitemapTokenizer::EndTagName() {
    if (tagName_.Is("param")) {
        tag_.name = SitemapTagName::Param;
    } else if (tagName_.Is("object")) {
        tag_.name = SitemapTagName::Object;
    } else if (tagName_.Is("ul")) {
        tag_.name = SitemapTagName::List;
    } else if (tagName_.Is("li")) {
        tag_.name = SitemapTagName::ListItem;
    }
}

void SitemapTokenizer::EndAttributeName() {
    Slot slot = kNoSlot;
    if (!tag_.closing) {
        if (tag_.name == SitemapTagName::Param) {
            if (attributeName_.Is("name")) slot = kParam;
            if (attributeName_.Is("value")) slot = kValue;
        } else if (tag_.name == SitemapTagName::Object && attributeName_.Is("type")) {
            slot = kType;
        }
    }
    if (slot != kNoSlot && Field(slot)) slot = kNoSlot;  // a repeated attribute is ignored
    if (slot != kNoSlot) {
        Field(slot).emplace();
        owned_[slot].clear();
        DropSpill(slot);
    }
    slot_ = slot;
}

std::optional<std::string_view> &SitemapTokenizer::Field(Slot slot) {
    return slot == kType ? tag_.type : slot == kParam ? tag_.param : tag_.value;
}

void SitemapTokenizer::SetField(std::string_view whole) {
    Field(slot_) = slot_ == kValue ? whole : whole.substr(0, kMostNameBytes);
}

void SitemapTokenizer::AppendValue(const char *from, const char *to) {
    if (slot_ == kNoSlot || !sink_) return;
    std::string &value = owned_[slot_];
    if (slot_ != kValue) {
        // Cut, it still differs from every name it is compared with, and reads the same in a message.
        const auto held = static_cast<std::size_t>(spills_[slot_].Size()) + value.size();
        const std::size_t room = kMostNameBytes - std::min(held, kMostNameBytes);
        to = from + std::min<std::size_t>(room, static_cast<std::size_t>(to - from));
    }
    value.append(from, to);
    if (value.size() > valueBudget_) {
        // A value this long may yet turn out to be an unclosed quote's, which is dropped: it waits on
        // disk until its tag ends.
        spills_[slot_].Append(value);
        value.clear();
    }
    Field(slot_) = value;
}

// Brings the spilled values of the tag back, before it is told; a streamed value stays in its file.
void SitemapTokenizer::Unspill() {
    for (int slot = 0; slot < kSlots; ++slot) {
        ScratchSpace &spill = spills_[slot];
        if (spill.Size() == 0) continue;
        if (slot == kValue && streamValues_) {
            spill.Append(owned_[slot]);
            owned_[slot].clear();
            longValue_.emplace(&spill, 0, spill.Size());
            tag_.longValue = &*longValue_;
            tag_.value.emplace();
            continue;
        }
        std::string whole(static_cast<std::size_t>(spill.Size()), '\0');
        spill.ReadAt(0, whole.data(), whole.size());
        whole.append(owned_[slot]);
        owned_[slot] = std::move(whole);
        Field(static_cast<Slot>(slot)) = owned_[slot];
        DropSpill(slot);
    }
}

void SitemapTokenizer::DropSpill(int slot) {
    spills_[slot].Clear();
}

void SitemapTokenizer::EmitTag() {
    state_ = State::Data;
    slot_ = kNoSlot;
    if (spills_[kType].Size() + spills_[kParam].Size() + spills_[kValue].Size() != 0) Unspill();
    if (tag_.name != SitemapTagName::Other && sink_) sink_->OnTag(tag_);
    tag_.longValue = nullptr;
    // A long value's room is not kept for the rest of the input.
    for (std::string &value : owned_) {
        if (value.capacity() > 2 * valueBudget_) std::string().swap(value);
    }
}

std::uint64_t SitemapTokenizer::CountLineEnds(const char *from, const char *to, bool &afterCR) {
    std::uint64_t lineEnds = 0;
    while (from < to) {
        const char *at = FindFirstOf(from, to, kLineEnds);
        if (at != from) afterCR = false;
        if (at == to) break;
        // CR LF is one line end, as are CR and LF alone.
        if (*at == '\r' || !afterCR) ++lineEnds;
        afterCR = *at == '\r';
        from = at + 1;
    }
    return lineEnds;
}

void SitemapTokenizer::CountLinesTo(const char *to) {
    line_ += CountLineEnds(counted_, to, afterCR_);
    if (to > counted_) lineEnded_ = to[-1] == '\n' || to[-1] == '\r';
    counted_ = to;
}

}  // namespace quorvel
