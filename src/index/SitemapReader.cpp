#include "SitemapReader.h"

#include <algorithm>

#include "IndexPage.h"

namespace quorvel {

namespace {

constexpr std::size_t kLongestRepeatedName = 1024;

// lower must be lower case already.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
               return ((a >= 'A' && a <= 'Z') ? static_cast<char>(a + ('a' - 'A')) : a) == b;
           });
}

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

}  // namespace

void SitemapReader::Finish() {
    tokenizer_.Finish();
    CloseObject();
    if (depth_ > 0) {
        Warn(tokenizer_.LastLine(), std::to_string(depth_) + (depth_ == 1 ? " list was" : " lists were"), "",
             " still open at the end of the input");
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
                Warn(tag.line, "</UL> with no list open passed over");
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
            Warn(tag.line, "lists nested deeper than " + std::to_string(kDeepestLevel) + " levels", "",
                 " are shown at that level");
        }
    }
    const std::string_view type = tag.type.value_or("");
    if (EqualsIgnoringCase(type, "text/sitemap")) {
        object_ = ObjectKind::Sitemap;
    } else {
        object_ = ObjectKind::Other;
        // The properties object only carries settings for a viewer.
        if (!tag.type) {
            Warn(tag.line, "object with no type passed over");
        } else if (!EqualsIgnoringCase(type, "text/site properties")) {
            Warn(tag.line, "object of type \"", type, "\" passed over");
        }
    }
}

void SitemapReader::AddParam(const SitemapTag &tag) {
    if (object_ == ObjectKind::None) {
        Warn(tag.line, "parameter outside an object passed over");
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
    if (paramCount_ == params_.size()) params_.emplace_back();
    Param &param = params_[paramCount_++];
    param.kind = kind;
    param.value.assign(tag.value.value_or(""));
    param.line = tag.line;
}

void SitemapReader::CloseObject() {
    if (object_ == ObjectKind::Sitemap) EmitEntry();
    object_ = ObjectKind::None;
    paramCount_ = 0;
}

void SitemapReader::EmitEntry() {
    const std::span<const Param> params(params_.data(), paramCount_);

    // The keyword: a Keyword parameter wherever it stands, else the first Name.
    const auto isKind = [](ParamKind kind) {
        return [kind](const Param &param) { return param.kind == kind; };
    };
    auto found = std::find_if(params.begin(), params.end(), isKind(ParamKind::Keyword));
    if (found == params.end()) found = std::find_if(params.begin(), params.end(), isKind(ParamKind::Name));
    const Param *const keyword = found == params.end() ? nullptr : &*found;
    const auto named = [keyword](const Param &param) {
        return &param == keyword || param.kind == ParamKind::Name;
    };
    // Each Local belongs to the name before it, or, in an object that begins with a Local as some
    // generators write it, to the name after it. A name with several Locals gets a line for each, so
    // that no link is lost.
    const auto firstPaired = std::find_if(params.begin(), params.end(), [&](const Param &param) {
        return param.kind == ParamKind::Local || named(param);
    });
    const bool localFirst = firstPaired != params.end() && firstPaired->kind == ParamKind::Local;

    names_.clear();
    links_.clear();
    seeAlso_.clear();
    std::size_t held = 0;  // Locals at the end of links_ still waiting for their name
    bool merged = false;
    for (const Param &param : params) {
        if (named(param)) {
            names_.push_back({param.value, links_.size() - held, held, &param == keyword});
            held = 0;
            continue;
        }
        switch (param.kind) {
            case ParamKind::Local:
                links_.push_back(param.value);
                if (localFirst || names_.empty()) {
                    ++held;
                } else {
                    ++names_.back().links;
                }
                break;
            case ParamKind::Keyword:
                Warn(param.line, "second Keyword \"", param.value, "\" passed over");
                break;
            case ParamKind::SeeAlso:
                seeAlso_.push_back(param.value);
                break;
            case ParamKind::Merge:
                merged = true;
                Warn(param.line, "Merge \"", param.value, "\" not followed");
                break;
            case ParamKind::Name:
                break;
        }
    }
    if (names_.empty()) {
        if (!merged) Warn(objectLine_, "object with no keyword passed over");
        return;
    }
    names_.back().links += held;  // Locals after the last name of a Local-first object

    SitemapEntry entry;
    entry.level = objectLevel_;
    topics_.clear();
    for (const Named &name : names_) {
        const auto links = std::span(links_).subspan(name.firstLink, name.links);
        // A name's further links repeat its text; a long text would make the page grow with the
        // square of the input, so those links show their target instead.
        const auto textFor = [&name](std::string_view link) {
            return name.text.size() <= kLongestRepeatedName ? name.text : link;
        };
        std::size_t first = 0;
        if (name.keyword) {
            entry.keyword = name.text;
            if (!links.empty()) entry.target = links.front();
            first = 1;
        } else if (links.empty()) {
            topics_.push_back({name.text, std::nullopt});
        } else {
            topics_.push_back({name.text, links.front()});
            first = 1;
        }
        for (std::string_view link : links.subspan(std::min(first, links.size())))
            topics_.push_back({textFor(link), link});
    }
    // Generators write a keyword that refers to itself for a term with no page of its own.
    std::erase(seeAlso_, entry.keyword);
    entry.topics = topics_;
    entry.seeAlso = seeAlso_;

    if (entry.keyword.empty() && !entry.target && topics_.empty() && seeAlso_.empty()) {
        if (!merged) Warn(objectLine_, "object with no keyword passed over");
        return;
    }
    sink_.OnEntry(entry);
}

void SitemapReader::Warn(std::uint64_t line, std::string_view what, std::string_view value,
                         std::string_view after) {
    if (!warnings_) return;
    std::string message(what);
    message.append(value);
    message.append(after);
    warnings_->Warn(line, message);
}

}  // namespace quorvel
