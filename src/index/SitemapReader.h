// Reading a keyword index the way a browser would, whatever wrote it: each text/sitemap object
// becomes one entry (a keyword, its topics, its cross-references) at the nesting level of its list.
//
// In an object, a Keyword parameter, or else the first Name, is the keyword; each other Name is a
// topic, and each Local is the target of the Name it follows (or, written first as some generators
// do, of the Name that comes next). A Local that belongs to the keyword itself makes the keyword a
// link; a name with more Locals gives a topic for each. See Also names another keyword; Merge is reported,
// never followed. Nesting is counted, not recursed into, so no depth of lists can exhaust the stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SitemapTokenizer.h"

namespace quorvel {

struct SitemapTopic {
    std::string_view title;
    std::optional<std::string_view> target;
};

struct SitemapEntry {
    std::size_t level = 1;  // 1 is the top level; never deeper than kDeepestLevel
    std::string_view keyword;
    std::optional<std::string_view> target;  // the keyword's own page
    std::span<const SitemapTopic> topics;
    std::span<const std::string_view> seeAlso;  // other keywords; a keyword naming itself is left out
};

class SitemapEntrySink {
public:
    virtual ~SitemapEntrySink() = default;
    // The views are only valid during the call.
    virtual void OnEntry(const SitemapEntry &entry) = 0;
};

// What was passed over, by line: merge references, objects with nothing usable, unbalanced lists.
class SitemapWarningSink {
public:
    virtual ~SitemapWarningSink() = default;
    virtual void Warn(std::uint64_t line, std::string_view message) = 0;
};

// Push reader: feed the bytes in pieces of any size, then call Finish once.
class SitemapReader final : private SitemapTagSink {
public:
    // Lines are only counted when there is somewhere to report warnings.
    explicit SitemapReader(SitemapEntrySink &sink, SitemapWarningSink *warnings = nullptr)
        : sink_(sink), warnings_(warnings), tokenizer_(*this, warnings != nullptr) {}

    void Feed(std::string_view bytes) { tokenizer_.Feed(bytes); }
    // Ends the input: an object still open is taken as it stands.
    void Finish();

private:
    enum class ParamKind : unsigned char { Name, Keyword, Local, SeeAlso, Merge };
    enum class ObjectKind : unsigned char { None, Sitemap, Other };

    struct Param {
        ParamKind kind = ParamKind::Name;
        std::string value;
        std::uint64_t line = 0;
    };

    void OnTag(const SitemapTag &tag) override;
    void OpenObject(const SitemapTag &tag);
    void AddParam(const SitemapTag &tag);
    void CloseObject();
    void EmitEntry();
    void Warn(std::uint64_t line, std::string_view what, std::string_view value = {},
              std::string_view after = {});

    SitemapEntrySink &sink_;
    SitemapWarningSink *const warnings_;
    SitemapTokenizer tokenizer_;

    std::size_t depth_ = 0;
    bool deepReported_ = false;
    ObjectKind object_ = ObjectKind::None;
    std::uint64_t objectLine_ = 0;
    std::size_t objectLevel_ = 1;
    // Storage kept from object to object, so that a long index does not allocate per entry.
    std::vector<Param> params_;
    std::size_t paramCount_ = 0;
    struct Named {
        std::string_view text;
        std::size_t firstLink = 0;  // its Locals are links_[firstLink, firstLink + links)
        std::size_t links = 0;
        bool keyword = false;
    };
    std::vector<Named> names_;
    std::vector<std::string_view> links_;
    std::vector<SitemapTopic> topics_;
    std::vector<std::string_view> seeAlso_;
};

}  // namespace quorvel
