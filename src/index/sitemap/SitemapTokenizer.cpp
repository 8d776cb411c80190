#include "index/sitemap/SitemapTokenizer.h"

#include <array>
#include <cstring>

namespace quorvel {

namespace {

// Byte classes, looked up once per byte in the loops that walk names.
enum : unsigned char {
    kSpace = 1,          // HTML whitespace: tab, LF, FF, CR, space
    kAlpha = 2,          // ASCII letters, which alone may start a tag name
    kEndsTagName = 4,    // whitespace, '/', '>'
    kEndsAttribute = 8,  // whitespace, '/', '>', '='
    kEndsUnquoted = 16,  // whitespace, '>'
};

constexpr std::array<unsigned char, 256> kClass = [] {
    std::array<unsigned char, 256> table{};
    for (const std::size_t c : {0x09u, 0x0Au, 0x0Cu, 0x0Du, 0x20u})
        table[c] = kSpace | kEndsTagName | kEndsAttribute | kEndsUnquoted;
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = kAlpha;
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = kAlpha;
    table['/'] = kEndsTagName | kEndsAttribute;
    table['>'] = kEndsTagName | kEndsAttribute | kEndsUnquoted;
    table['='] = kEndsAttribute;
    return table;
}();

bool Is(char c, unsigned char cls) {
    return (kClass[static_cast<unsigned char>(c)] & cls) != 0;
}

const char *Find(const char *from, const char *end, char c) {
    return static_cast<const char *>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

const char *SkipSpaces(const char *p, const char *end) {
    while (p < end && Is(*p, kSpace)) ++p;
    return p;
}

}  // namespace

// Nearly every tag lies whole within one piece; ScanWholeTag reads those in one go. Only a tag cut by
// the end of a piece, and comments and declarations, go through the state machine below, which
// reads byte by byte and can stop and resume anywhere. Both follow the same HTML rules.
void SitemapTokenizer::Feed(std::string_view bytes) {
    if (recovering_ != UnclosedKind::None) bytes = SkipToResumePoint(bytes);
    if (passingOver_) return;
    const char *const base = bytes.data();
    const char *p = base;
    const char *const end = p + bytes.size();
    counted_ = p;

    while (p < end) {
        switch (state_) {
            case State::Data: {
                const char *open = Find(p, end, '<');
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
                const char *close = Find(p, end, state_ == State::ValueDoubleQuoted ? '"' : '\'');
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
                const char *stop = p;
                while (stop < end && !Is(*stop, kEndsUnquoted)) ++stop;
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
                const char *dash = Find(p, end, '-');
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
                const char *close = Find(p, end, '>');
                p = close ? close + 1 : end;
                if (close) state_ = State::Data;
                break;
            }
        }
    }
    if (countLines_) CountLinesTo(end);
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

void SitemapTokenizer::Recover(bool readRest) {
    recovering_ = OpenAtEnd();
    if (recovering_ == UnclosedKind::None) return;
    skipRest_ = !readRest;
    if (recovering_ == UnclosedKind::Quote) {
        // The tag as read up to its quote is still here (its values are owned, as for any tag read
        // through the states); only the value after the quote is dropped. The quote becomes the first
        // character of an unquoted value.
        const char quote = state_ == State::ValueSingleQuoted ? '\'' : '"';
        resumeAt_ = quoteAt_ + 1;
        resumeState_ = State::ValueUnquoted;
        if (slot_ != kNoSlot) {
            owned_[slot_].assign(1, quote);
            Field(slot_) = owned_[slot_];
        }
    } else {
        resumeAt_ = tagAt_ + 1;
        resumeState_ = State::Data;
    }
    offset_ = 0;
    line_ = 1;
    afterCR_ = lineEnded_ = false;
}

// Counts the lines of the bytes before the resume point and drops them; at the resume point, tells the
// sink where the unclosed construct began and reads on.
std::string_view SitemapTokenizer::SkipToResumePoint(std::string_view bytes) {
    const std::uint64_t before = resumeAt_ - offset_;
    const std::size_t skipped = before < bytes.size() ? static_cast<std::size_t>(before) : bytes.size();
    counted_ = bytes.data();
    CountLinesTo(bytes.data() + skipped);
    offset_ += skipped;
    bytes.remove_prefix(skipped);
    if (offset_ < resumeAt_) return bytes;

    const UnclosedKind kind = recovering_;
    recovering_ = UnclosedKind::None;
    // The opening byte is no line end, so this is the line it stands on.
    sink_.OnUnclosed(kind, line_, !skipRest_);
    state_ = skipRest_ ? State::Data : resumeState_;
    passingOver_ = skipRest_;
    return bytes;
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
            const char *close = Find(p + 1, end, *p);
            if (!close) return nullptr;
            if (slot_ != kNoSlot)
                Field(slot_) = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
            p = close + 1;
            continue;
        }
        const char *stop = p;
        while (stop < end && !Is(*stop, kEndsUnquoted)) ++stop;
        if (stop == end) return nullptr;
        if (slot_ != kNoSlot) Field(slot_) = std::string_view(p, static_cast<std::size_t>(stop - p));
        p = stop;
        if (*p == '>') break;
        ++p;
    }
    EmitTag();
    return p + 1;
}

void SitemapTokenizer::Finish() {
    state_ = State::Data;
    passingOver_ = false;
}

void SitemapTokenizer::BeginTag(bool closing) {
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
    }
    slot_ = slot;
}

std::optional<std::string_view> &SitemapTokenizer::Field(Slot slot) {
    return slot == kType ? tag_.type : slot == kParam ? tag_.param : tag_.value;
}

void SitemapTokenizer::AppendValue(const char *from, const char *to) {
    if (slot_ == kNoSlot) return;
    owned_[slot_].append(from, to);
    Field(slot_) = owned_[slot_];
}

void SitemapTokenizer::EmitTag() {
    state_ = State::Data;
    slot_ = kNoSlot;
    if (tag_.name != SitemapTagName::Other) sink_.OnTag(tag_);
}

void SitemapTokenizer::CountLinesTo(const char *to) {
    for (const char *p = counted_; p < to; ++p) {
        if (*p == '\n') {
            if (!afterCR_) ++line_;
            afterCR_ = false;
        } else {
            afterCR_ = *p == '\r';
            if (afterCR_) ++line_;
        }
    }
    if (to > counted_) lineEnded_ = to[-1] == '\n' || to[-1] == '\r';
    counted_ = to;
}

}  // namespace quorvel
