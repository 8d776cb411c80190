// Reading a keyword index the way a browser would, whatever wrote it: each text/sitemap object
// becomes one entry (a keyword, its topics, its cross-references) at the nesting level of its list.
//
// In an object, a Keyword parameter, or else the first Name, is the keyword; each other Name is a
// topic, and each Local is the target of the Name it follows (or, written first as some generators
// do, of the Name that comes next). A Local that belongs to the keyword itself makes the keyword a
// link; a name with more Locals gives a topic for each. See Also names another keyword; Merge is reported,
// never followed. Nesting is counted, not recursed into, so no depth of lists can exhaust the stack.
//
// Values are HTML text and pass unchanged, except that a line break or tab in them is taken as a
// browser takes it: one space in text, nothing in a link target, so that every entry keeps to its line.
//
// An object's parameters are kept until it ends, as its keyword may come last. An object with more
// of them than kPartParams (or kPartBytes of values) is given out in parts, the first with its keyword
// line, so that memory stays small however many it holds; its See Also lines then follow the topics
// of each part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index/files/ScratchFile.h"
#include "index/page/PagePiece.h"
#include "index/page/ScratchValue.h"
#include "index/page/Warnings.h"
#include "index/sitemap/SitemapTokenizer.h"
#include "index/source/IndexSource.h"
#include "index/text/Fingerprint.h"

namespace quorvel {

// The long fields are only given by a reader that streams long values, each in place of the view
// beside it.
struct SitemapTopic {
    std::string_view title;
    std::optional<std::string_view> target;
    const LongValue *longTitle = nullptr;
    const LongValue *longTarget = nullptr;
};

struct SitemapSeeAlso {
    std::string_view name;
    const LongValue *longName = nullptr;  // in place of name
    NameFingerprint longFingerprint;      // of longName

    std::uint64_t Size() const { return longName ? longName->Size() : name.size(); }
    NameFingerprint Fingerprint() const { return longName ? longFingerprint : FingerprintOf(name); }
};

struct SitemapEntry {
    std::size_t level = 1;  // 1 is the top level; never deeper than kDeepestLevel
    std::string_view keyword;
    std::optional<std::string_view> target;  // the keyword's own page
    std::span<const SitemapTopic> topics;
    std::span<const SitemapSeeAlso> seeAlso;  // other keywords; a keyword naming itself is left out
    bool continued = false;  // a further part of a large object: its keyword line has been given
    const LongValue *longKeyword = nullptr;
    NameFingerprint longKeywordFingerprint;  // of longKeyword
    const LongValue *longTarget = nullptr;

    std::uint64_t KeywordSize() const { return longKeyword ? longKeyword->Size() : keyword.size(); }
    NameFingerprint KeywordFingerprint() const {
        return longKeyword ? longKeywordFingerprint : FingerprintOf(keyword);
    }
};

class SitemapEntrySink {
public:
    virtual ~SitemapEntrySink() = default;
    // The views are only valid during the call.
    virtual void OnEntry(const SitemapEntry &entry) = 0;
};

class SitemapReader final : private SitemapTagSink {
public:
    // warnings hears what was lost or recovered; what was passed over (merge references, objects with
    // nothing usable, unbalanced lists) too when it wants it, and only then are lines counted.
    explicit SitemapReader(SitemapEntrySink &sink, WarningSink *warnings = nullptr)
        : sink_(sink),
          warnings_(warnings),
          passedOver_(warnings && warnings->WantsPassedOver()),
          tokenizer_(*this, passedOver_) {}

    // Reads the whole input; what is left open at its end is recovered (see SitemapTokenizer) by
    // reading the input once more. known: the recoveries an earlier reading of the same input made,
    // acted on as they are reached, so that it is read only once. An object still open at the end is
    // taken as it stands. Returns the recoveries made, with their lines.
    std::vector<UnclosedAt> Read(const IndexSource &source, std::vector<UnclosedAt> known = {});

    // Names, keywords, Locals and See Also names longer than the budget are then given as long values
    // in the entries, put aside in a scratch file with their fingerprints, so that no value is held
    // whole however long; of a Merge value only the start its message shows is kept.
    void StreamLongValues() {
        streamValues_ = true;
        tokenizer_.StreamLongValues();
    }
    void SetValueBudget(std::size_t bytes) { tokenizer_.SetValueBudget(bytes); }

    static constexpr std::size_t kMostRecoveries = SitemapTokenizer::kMostRecoveries;
    static constexpr std::size_t kPartParams = 4096;
    static constexpr std::size_t kPartBytes = 256 * 1024;

private:
    enum class ParamKind : unsigned char { Name, Keyword, Local, SeeAlso, Merge };
    enum class ObjectKind : unsigned char { None, Sitemap, Other };

    // A value put aside in space_, with its fingerprint.
    struct HeldValue {
        ScratchValue value;
        NameFingerprint fingerprint;
    };
    struct Param {
        ParamKind kind = ParamKind::Name;
        std::string value;
        std::optional<HeldValue> held;  // in place of value
        std::uint64_t line = 0;
        PageValue View() const { return held ? PageValue(held->value) : PageValue(value); }
        std::uint64_t Size() const { return held ? held->value.Size() : value.size(); }
    };

    void OnTag(const SitemapTag &tag) override;
    void OnUnclosed(UnclosedKind kind, std::uint64_t line, bool readRest) override;
    void Finish();
    void OpenObject(const SitemapTag &tag);
    void AddParam(const SitemapTag &tag);
    void CloseObject();
    // How the parameters of a part paired up: Locals still waiting for a name at the end, where the
    // parameters after the last name begin, and whether a Merge was among them.
    struct Pairing {
        std::size_t held = 0;
        std::size_t lastNamed = 0;
        bool merged = false;
    };

    // Gives the parameters kept so far as an entry, or as the next part of one unless last.
    void EmitEntry(bool last);
    // The keyword parameter of a first part: a Keyword wherever it stands, else the first Name.
    const Param *FindKeyword(std::span<const Param> params) const;
    // Fills names_, links_ and seeAlso_ from the part's parameters.
    Pairing PairNamesWithLinks(std::span<const Param> params, const Param *keyword);
    // Says what is lost of an object that gave no name.
    void ReportNoKeyword(bool last, bool merged, std::size_t params);
    // The entry names_ and links_ make; the last name of a part that is not the last keeps its links
    // for the next part.
    SitemapEntry ComposeEntry(bool last);
    // Keeps what the next part of the object goes on from.
    void CarryToNextPart(const SitemapEntry &entry, std::size_t firstKept);
    void KeepForNextPart(std::size_t firstKept);
    std::string TakeValue(std::string_view value);
    // Puts a long value aside as AssignValue would have changed it, a slice at a time.
    HeldValue HoldValue(const LongValue &value, bool target);

    // Something of the index is lost or read otherwise than written.
    void Warn(std::uint64_t line, std::string_view what, std::string_view value = {},
              std::string_view after = {});
    // Something is passed over by design.
    void PassOver(std::uint64_t line, std::string_view what, std::string_view value = {},
                  std::string_view after = {});

    SitemapEntrySink &sink_;
    WarningSink *const warnings_;
    const bool passedOver_;
    SitemapTokenizer tokenizer_;
    bool streamValues_ = false;
    ScratchSpace space_;  // long values of the object being read

    std::size_t depth_ = 0;
    bool deepReported_ = false;
    ObjectKind object_ = ObjectKind::None;
    std::uint64_t objectLine_ = 0;
    std::size_t objectLevel_ = 1;
    // Storage kept from object to object, so that a long index does not allocate per entry.
    std::vector<Param> params_;
    std::size_t paramCount_ = 0;
    std::size_t paramBytes_ = 0;
    // An object given out in parts: the keyword given, how Locals pair with names, and the last name
    // of the part before with the number of its links given so far.
    bool continued_ = false;
    bool localFirst_ = false;
    std::string keyword_;
    std::optional<HeldValue> heldKeyword_;  // in place of keyword_
    std::optional<std::string> carriedName_;
    std::optional<HeldValue> heldCarriedName_;  // in place of carriedName_
    bool carriedIsKeyword_ = false;             // the name carried over is the keyword itself
    std::size_t carriedLinks_ = 0;
    struct Named {
        PageValue text;
        std::size_t firstLink = 0;  // its Locals are links_[firstLink, firstLink + links)
        std::size_t links = 0;
        bool keyword = false;
        std::size_t linksBefore = 0;      // given in earlier parts
        const HeldValue *held = nullptr;  // what text stands for when it is long
    };
    std::vector<Named> names_;
    std::vector<PageValue> links_;
    std::vector<SitemapTopic> topics_;
    std::vector<SitemapSeeAlso> seeAlso_;
};

}  // namespace quorvel
