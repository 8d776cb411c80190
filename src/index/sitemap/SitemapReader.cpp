#include "index/sitemap/SitemapReader.h"

#include <algorithm>
#include <cstring>

#include "index/page/ClassicPage.h"
#include "index/text/Ascii.h"

namespace quorvel {

namespace {

constexpr std::size_t kLongestRepeatedName = 1024;

// Names of up to eight bytes, lower-cased and packed into one integer so that they can be switched
// on; longer names and names holding a NUL give 0, which matches none of ours.
constexpr std::uint64_t PackedLower(std::string_view name) {
    if (name.empty() || name.size() > 8) return 0;
    std::uint64_t packed = 0;
    bool nul = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(name[i]);
        nul |= c == 0;
        packed |= std::uint64_t{static_cast<unsigned char>(c | (c - 'A' < 26u ? 0x20u : 0u))} << (8 * i);
    }
    return nul ? 0 : packed;
}

// Whether any byte of value is below 0x0E, which takes in tab, LF and CR. Eight bytes at a time: this
// runs on every value of every index.
bool HoldsLowControl(std::string_view value) {
    const auto below14 = [](std::uint64_t x) {
        return ((x - 0x0E0E0E0E0E0E0E0Eull) & ~x & 0x8080808080808080ull) != 0;
    };
    const char *const p = value.data();
    const std::size_t n = value.size();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<unsigned char>(p[i]) < 0x0E) return true;
        }
        return false;
    }
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, 8);
        if (below14(word)) return true;
    }
    std::memcpy(&word, p + n - 8, 8);  // the last, perhaps overlapping, eight
    return below14(word);
}

// A line break or tab in a value is one space in text; in a link target a browser drops it.
void AssignValue(std::string &to, std::string_view value, bool target) {
    if (!HoldsLowControl(value)) {
        to.assign(value);
        return;
    }
    to.clear();
    to.reserve(value.size());
    for (const char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') {
            to.push_back(c);
        } else if (!target) {
            to.push_back(' ');
        }
    }
}

std::uint64_t SizeOf(const PageValue &value) {
    return value.longValue ? value.longValue->Size() : value.bytes.size();
}

// As much of the start of a long value as a message shows of it, so that it shows the same.
std::string StartOf(const LongValue &value) {
    std::string start(static_cast<std::size_t>(std::min<std::uint64_t>(value.Size(), kShownValueBytes + 1)),
                      '\0');
    value.Read(0, start.data(), start.size());
    return start;
}

std::string_view UnclosedName(UnclosedKind kind) {
    switch (kind) {
        case UnclosedKind::Comment:
            return "comment";
        case UnclosedKind::Declaration:
            return "declaration";
        case UnclosedKind::Tag:
            return "tag";
        case UnclosedKind::Quote:
            return "quoted value";
        case UnclosedKind::None:
            break;
    }
    return "markup";
}

}  // namespace

std::vector<UnclosedAt> SitemapReader::Read(const IndexSource &source, std::vector<UnclosedAt> known) {
    const ChunkConsumer feed = [this](std::string_view chunk) {
        tokenizer_.Feed(chunk);
        return true;
    };
    if (!known.empty()) tokenizer_.Rewind(std::move(known), false);
    source.Read(feed);
    // The tokenizer's shadows tell all the recoveries at once, so one more reading is enough; the
    // bound only guards against a chain that stopped short.
    for (std::size_t reading = 0; reading <= kMostRecoveries; ++reading) {
        std::vector<UnclosedAt> recoveries = tokenizer_.Recoveries();
        if (recoveries.empty()) break;
        tokenizer_.Rewind(std::move(recoveries), true);
        source.Read(feed);
    }
    std::vector<UnclosedAt> recovered = tokenizer_.Recovered();
    Finish();
    return recovered;
}

void SitemapReader::OnUnclosed(UnclosedKind kind, std::uint64_t line, bool readRest) {
    Warn(line, UnclosedName(kind), "",
         readRest ? " opened here is never closed; the rest was read as text"
                  : " opened here is never closed; the rest was passed over");
}

void SitemapReader::Finish() {
    tokenizer_.Finish();
    CloseObject();
    if (depth_ > 0) {
        PassOver(tokenizer_.LastLine(), std::to_string(depth_) + (depth_ == 1 ? " list was" : " lists were"),
                 "", " still open at the end of the input");
    }
    depth_ = 0;
}

void SitemapReader::OnTag(const SitemapTag &tag) {
    switch (tag.name) {
        case SitemapTagName::Object:
            // An object left open ends where the next one begins.
            CloseObject();
            if (!tag.closing) OpenObject(tag);
            break;
        case SitemapTagName::Param:
            if (!tag.closing) AddParam(tag);
            break;
        case SitemapTagName::List:
            CloseObject();
            if (!tag.closing) {
                ++depth_;
            } else if (depth_ > 0) {
                --depth_;
            } else {
                PassOver(tag.line, "</UL> with no list open passed over");
            }
            break;
        case SitemapTagName::ListItem:
            if (!tag.closing) CloseObject();
            break;
        case SitemapTagName::Other:
            break;
    }
}

void SitemapReader::OpenObject(const SitemapTag &tag) {
    objectLine_ = tag.line;
    objectLevel_ = std::max<std::size_t>(depth_, 1);
    if (objectLevel_ > kDeepestLevel) {
        objectLevel_ = kDeepestLevel;
        if (!deepReported_) {
            deepReported_ = true;
            PassOver(tag.line, "lists nested deeper than " + std::to_string(kDeepestLevel) + " levels", "",
                     " are shown at that level");
        }
    }
    const std::string_view type = tag.type.value_or("");
    if (EqualsIgnoringAsciiCase(type, "text/sitemap")) {
        object_ = ObjectKind::Sitemap;
    } else {
        object_ = ObjectKind::Other;
        // The properties object only carries settings for a viewer.
        if (!tag.type) {
            PassOver(tag.line, "object with no type passed over");
        } else if (!EqualsIgnoringAsciiCase(type, "text/site properties")) {
            PassOver(tag.line, "object of type \"", type, "\" passed over");
        }
    }
}

void SitemapReader::AddParam(const SitemapTag &tag) {
    if (object_ == ObjectKind::None) {
        PassOver(tag.line, "parameter outside an object passed over");
        return;
    }
    if (object_ != ObjectKind::Sitemap) return;

    ParamKind kind;
    switch (PackedLower(tag.param.value_or(""))) {
        case PackedLower("name"):
            kind = ParamKind::Name;
            break;
        case PackedLower("local"):
            kind = ParamKind::Local;
            break;
        case PackedLower("keyword"):
            kind = ParamKind::Keyword;
            break;
        case PackedLower("see also"):
            kind = ParamKind::SeeAlso;
            break;
        case PackedLower("merge"):
            kind = ParamKind::Merge;
            break;
        default:
            return;  // URL, ImageNumber, Type and the like say nothing the page shows
    }
    if (paramCount_ == kPartParams || paramBytes_ >= kPartBytes) EmitEntry(false);
    if (paramCount_ == params_.size()) params_.emplace_back();
    Param &param = params_[paramCount_++];
    param.kind = kind;
    param.held.reset();
    if (!tag.longValue) {
        AssignValue(param.value, tag.value.value_or(""), kind == ParamKind::Local);
    } else if (kind == ParamKind::Merge) {
        // A Merge value only ever reaches a message, which shows its start.
        AssignValue(param.value, StartOf(*tag.longValue), false);
    } else {
        param.value.clear();
        param.held = HoldValue(*tag.longValue, kind == ParamKind::Local);
    }
    param.line = tag.line;
    paramBytes_ += param.Size();
}

void SitemapReader::CloseObject() {
    if (object_ == ObjectKind::Sitemap) EmitEntry(true);
    object_ = ObjectKind::None;
    paramCount_ = 0;
    paramBytes_ = 0;
    // Storage grown by an object given in parts is not kept for the rest of the index.
    if (continued_) {
        for (Param &param : params_) {
            if (param.value.capacity() > kPartBytes) std::string().swap(param.value);
        }
    }
    if (keyword_.capacity() > kPartBytes) std::string().swap(keyword_);
    heldKeyword_.reset();
    heldCarriedName_.reset();
    space_.Clear();
    continued_ = false;
    carriedName_.reset();
    carriedIsKeyword_ = false;
}

void SitemapReader::EmitEntry(bool last) {
    const std::span<const Param> params(params_.data(), paramCount_);
    const Param *keyword = continued_ ? nullptr : FindKeyword(params);
    const Pairing pairing = PairNamesWithLinks(params, keyword);
    if (names_.empty()) {
        ReportNoKeyword(last, pairing.merged, params.size());
        paramCount_ = paramBytes_ = 0;
        return;
    }
    // Locals after the last name of a Local-first object: at the end they are that name's; in a part,
    // they wait for the next name unless there are too many to keep.
    const bool keepHeld = !last && pairing.held > 0 && pairing.held < kPartParams / 2;
    if (!keepHeld) names_.back().links += pairing.held;

    const SitemapEntry entry = ComposeEntry(last);
    if (!continued_ && entry.keyword.empty() && !entry.longKeyword && !entry.target && topics_.empty() &&
        seeAlso_.empty() && last) {
        if (!pairing.merged) PassOver(objectLine_, "object with no keyword passed over");
        return;
    }
    sink_.OnEntry(entry);
    if (!last) CarryToNextPart(entry, keepHeld ? pairing.lastNamed : paramCount_);
}

const SitemapReader::Param *SitemapReader::FindKeyword(std::span<const Param> params) const {
    const auto isKind = [](ParamKind kind) {
        return [kind](const Param &param) { return param.kind == kind; };
    };
    auto found = std::find_if(params.begin(), params.end(), isKind(ParamKind::Keyword));
    if (found == params.end()) found = std::find_if(params.begin(), params.end(), isKind(ParamKind::Name));
    return found == params.end() ? nullptr : &*found;
}

SitemapReader::Pairing SitemapReader::PairNamesWithLinks(std::span<const Param> params,
                                                         const Param *keyword) {
    const auto named = [keyword](const Param &param) {
        return &param == keyword || param.kind == ParamKind::Name;
    };
    // Each Local belongs to the name before it, or, in an object that begins with a Local as some
    // generators write it, to the name after it. A name with several Locals gets a line for each, so
    // that no link is lost.
    if (!continued_) {
        const auto firstPaired = std::find_if(params.begin(), params.end(), [&](const Param &param) {
            return param.kind == ParamKind::Local || named(param);
        });
        localFirst_ = firstPaired != params.end() && firstPaired->kind == ParamKind::Local;
    }

    names_.clear();
    links_.clear();
    seeAlso_.clear();
    if (carriedIsKeyword_) {
        names_.push_back(heldKeyword_ ? Named{heldKeyword_->value, 0, 0, false, carriedLinks_, &*heldKeyword_}
                                      : Named{keyword_, 0, 0, false, carriedLinks_});
    } else if (heldCarriedName_) {
        names_.push_back({heldCarriedName_->value, 0, 0, false, carriedLinks_, &*heldCarriedName_});
    } else if (carriedName_) {
        names_.push_back({*carriedName_, 0, 0, false, carriedLinks_});
    }
    Pairing pairing;  // held: Locals at the end of links_; lastNamed: index in params after the last name
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param &param = params[i];
        if (named(param)) {
            names_.push_back({param.View(), links_.size() - pairing.held, pairing.held, &param == keyword, 0,
                              param.held ? &*param.held : nullptr});
            pairing.held = 0;
            pairing.lastNamed = i + 1;
            continue;
        }
        switch (param.kind) {
            case ParamKind::Local:
                links_.push_back(param.View());
                if (localFirst_ || names_.empty()) {
                    ++pairing.held;
                } else {
                    ++names_.back().links;
                }
                break;
            case ParamKind::Keyword:
                PassOver(param.line, "second Keyword \"",
                         param.held ? StartOf(param.held->value) : param.value, "\" passed over");
                break;
            case ParamKind::SeeAlso:
                seeAlso_.push_back(param.held
                                       ? SitemapSeeAlso{{}, &param.held->value, param.held->fingerprint}
                                       : SitemapSeeAlso{param.value, nullptr, {}});
                break;
            case ParamKind::Merge:
                pairing.merged = true;
                PassOver(param.line, "Merge \"", param.value, "\" not followed");
                break;
            case ParamKind::Name:
                break;
        }
    }
    return pairing;
}

void SitemapReader::ReportNoKeyword(bool last, bool merged, std::size_t params) {
    if (!last && continued_) return;
    if (!last) {
        Warn(objectLine_, "object with no keyword in its first " + std::to_string(params) +
                              " parameters: those were passed over");
    } else if (!merged) {
        PassOver(objectLine_, "object with no keyword passed over");
    }
}

SitemapEntry SitemapReader::ComposeEntry(bool last) {
    SitemapEntry entry;
    entry.level = objectLevel_;
    entry.continued = continued_;
    if (continued_) {
        entry.keyword = keyword_;
        if (heldKeyword_) {
            entry.longKeyword = &heldKeyword_->value;
            entry.longKeywordFingerprint = heldKeyword_->fingerprint;
        }
    }
    topics_.clear();
    for (const Named &name : names_) {
        const auto links = std::span(links_).subspan(name.firstLink, name.links);
        // A name's further links repeat its text; a long text would make the page grow with the
        // square of the input, so those links show their target instead.
        const auto textFor = [&name](const PageValue &link) {
            return SizeOf(name.text) <= kLongestRepeatedName ? name.text : link;
        };
        const auto topic = [](const PageValue &title, const PageValue *target) {
            SitemapTopic made{title.bytes, std::nullopt, title.longValue, nullptr};
            if (target) {
                made.target = target->bytes;
                made.longTarget = target->longValue;
            }
            return made;
        };
        std::size_t first = 0;
        if (name.keyword) {
            entry.keyword = name.text.bytes;
            entry.longKeyword = name.text.longValue;
            if (name.held) entry.longKeywordFingerprint = name.held->fingerprint;
            if (!links.empty()) {
                entry.target = links.front().bytes;
                entry.longTarget = links.front().longValue;
            }
            first = 1;
        } else if (name.linksBefore > 0) {
            // A name carried over from the part before: all its links here are further ones.
        } else if (links.empty()) {
            // The last name of a part may yet get links in the next one.
            if (!last && &name == &names_.back()) break;
            topics_.push_back(topic(name.text, nullptr));
        } else {
            topics_.push_back(topic(name.text, &links.front()));
            first = 1;
        }
        for (const PageValue &link : links.subspan(std::min(first, links.size())))
            topics_.push_back(topic(textFor(link), &link));
    }
    // Generators write a keyword that refers to itself for a term with no page of its own.
    std::erase_if(seeAlso_, [&entry](const SitemapSeeAlso &name) {
        if (!entry.longKeyword && !name.longName) return name.name == entry.keyword;
        // A text put aside is known by its size and fingerprint.
        return name.Size() == entry.KeywordSize() && name.Fingerprint() == entry.KeywordFingerprint();
    });
    entry.topics = topics_;
    entry.seeAlso = seeAlso_;
    return entry;
}

void SitemapReader::CarryToNextPart(const SitemapEntry &entry, std::size_t firstKept) {
    // The next part goes on from here: the keyword is given, and the last name may get more links.
    const Named &lastName = names_.back();
    const bool lastIsKeyword = lastName.text.longValue
                                   ? lastName.text.longValue == entry.longKeyword
                                   : !entry.longKeyword && lastName.text.bytes.data() == entry.keyword.data();
    const std::size_t given = lastName.linksBefore + lastName.links + (lastName.keyword ? 1 : 0);
    if (lastIsKeyword) {
        carriedName_.reset();
        heldCarriedName_.reset();
    } else if (lastName.held) {
        heldCarriedName_ = *lastName.held;
    } else {
        std::string carried(lastName.text.bytes);
        carriedName_ = std::move(carried);
        heldCarriedName_.reset();
    }
    if (!continued_ && entry.longKeyword) {
        heldKeyword_.emplace(
            HeldValue{static_cast<const ScratchValue &>(*entry.longKeyword), entry.longKeywordFingerprint});
    } else if (!continued_) {
        keyword_ = TakeValue(entry.keyword);
    }
    continued_ = true;
    carriedIsKeyword_ = lastIsKeyword;
    carriedLinks_ = given;
    KeepForNextPart(firstKept);
}

// The value of a name parameter that value views, taken from it rather than copied, as the next part
// keeps no names; a long keyword is then held once.
std::string SitemapReader::TakeValue(std::string_view value) {
    for (std::size_t i = 0; i < paramCount_; ++i) {
        std::string &held = params_[i].value;
        if (params_[i].kind != ParamKind::Local && held.data() == value.data() && held.size() == value.size())
            return std::move(held);
    }
    return std::string(value);
}

SitemapReader::HeldValue SitemapReader::HoldValue(const LongValue &value, bool target) {
    constexpr std::size_t kSlice = 64 * 1024;
    std::string slice, assigned;
    NameFingerprinter fingerprinter;
    const std::uint64_t at = space_.Size();
    for (std::uint64_t from = 0; from < value.Size(); from += kSlice) {
        slice.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, value.Size() - from)));
        value.Read(from, slice.data(), slice.size());
        AssignValue(assigned, slice, target);
        fingerprinter.Add(assigned);
        space_.Append(assigned);
    }
    return {ScratchValue(&space_, at, space_.Size() - at), fingerprinter.Fingerprint()};
}

// Moves the Locals from firstKept on (those still waiting for a name) to the front of the kept
// parameters; everything before them has been given.
void SitemapReader::KeepForNextPart(std::size_t firstKept) {
    std::size_t kept = 0;
    paramBytes_ = 0;
    for (std::size_t i = firstKept; i < paramCount_; ++i) {
        if (params_[i].kind != ParamKind::Local) continue;
        std::swap(params_[kept], params_[i]);
        paramBytes_ += params_[kept].Size();
        ++kept;
    }
    paramCount_ = kept;
}

void SitemapReader::Warn(std::uint64_t line, std::string_view what, std::string_view value,
                         std::string_view after) {
    if (!warnings_) return;
    std::string message(what);
    message.append(Printable(value, kShownValueBytes));
    message.append(after);
    warnings_->Warn(line, message);
}

void SitemapReader::PassOver(std::uint64_t line, std::string_view what, std::string_view value,
                             std::string_view after) {
    if (passedOver_) Warn(line, what, value, after);
}

}  // namespace quorvel
