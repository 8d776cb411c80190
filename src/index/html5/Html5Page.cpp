#include "index/html5/Html5Page.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "index/html5/Collation.h"
#include "index/html5/EncodingChoice.h"
#include "index/html5/FirstReading.h"
#include "index/html5/KeywordCollector.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/LongTexts.h"
#include "index/html5/PageAssets.h"
#include "index/html5/PageBody.h"
#include "index/html5/PageFrame.h"
#include "index/html5/PageOutput.h"
#include "index/html5/PageWords.h"
#include "index/html5/SortedRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/page/ClassicPage.h"

namespace quorvel::html5 {

namespace {

// How much of a target a warning shows: enough to recognise it, never a screenful.
constexpr std::size_t kShownTarget = 200;

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string PageTitle(const Html5Options &options, const PageWords &words) {
    const Codec utf8("utf-8");
    if (!options.title.empty()) {
        ValueDecoder decoder(utf8, nullptr);
        return std::string(decoder.Decode(options.title));
    }
    // The file's name says which index this is; its folder is only where it lay on one computer.
    const std::string_view name = BaseName(options.indexPath);
    if (name.empty() || options.indexPath == "-") return std::string(words.generatedIndex);
    std::string file;
    utf8.Append(name, file);
    ReplaceUnshowable(file);
    return FillIn(words.generatedIndexFrom, "file", file);
}

struct BarLink {
    std::string label;
    std::string id;
    Collation::Group::Kind kind;
};

// The filter and the letter bar, under the frame's header; then the keywords' landmark opens.
void WriteBar(PageOutput &out, const PageWords &words, const std::vector<BarLink> &bar, bool filter) {
    if (filter || !bar.empty()) {
        out("<div class=\"bar\">\n");
        if (filter) {
            // The search landmark shows only when the script runs; the status line speaks the count.
            out("<div role=\"search\" hidden>\n<input type=\"search\" id=\"filter\" placeholder=\"");
            out.Escaped(words.filterKeywords, true);
            out("\" aria-label=\"");
            out.Escaped(words.filterKeywords, true);
            out("\" autocomplete=\"off\">\n<p id=\"status\" role=\"status\" aria-live=\"polite\"");
            const std::pair<std::string_view, std::string_view> messages[] = {{"none", words.noMatch},
                                                                              {"one", words.matchesOne},
                                                                              {"few", words.matchesFew},
                                                                              {"many", words.matchesMany},
                                                                              {"other", words.matchesOther}};
            for (const auto &[form, text] : messages) {
                if (text.empty()) continue;
                out(" data-");
                out(form);
                out("=\"");
                out.Escaped(text, true);
                out("\"");
            }
            out("></p>\n</div>\n");
        }
        if (!bar.empty()) {
            out("<nav aria-label=\"");
            out.Escaped(words.letters, true);
            out("\">\n<ul>\n");
            for (const BarLink &letter : bar) {
                out("<li><a href=\"");
                out.Escaped(FragmentHref(letter.id), true);
                out("\"");
                if (letter.kind == Collation::Group::Kind::Symbols ||
                    letter.kind == Collation::Group::Kind::Other) {
                    out(" aria-label=\"");
                    out.Escaped(
                        letter.kind == Collation::Group::Kind::Symbols ? words.symbols : words.otherScripts,
                        true);
                    out("\"");
                }
                out(">");
                out.Escaped(letter.label);
                out("</a></li>\n");
            }
            out("</ul>\n</nav>\n");
        }
        out("</div>\n");
    }
    out("<main>\n");
}

// Opening a collation and its letter groups costs milliseconds; a process converting many indexes
// (a fuzzer, a batch) opens each language's once, per thread as a collation is not shared across them.
const Collation &CollationFor(const std::string &language) {
    thread_local std::map<std::string, std::unique_ptr<Collation>, std::less<>> opened;
    if (opened.size() >= 8 && !opened.contains(language)) opened.clear();  // a few languages are kept
    std::unique_ptr<Collation> &collation = opened[language];
    if (!collation) collation = std::make_unique<Collation>(language);
    return *collation;
}

std::string GroupIdStem(const Collation::Group &group, std::size_t index) {
    switch (group.kind) {
        case Collation::Group::Kind::Symbols:
            return "letter-symbols";
        case Collation::Group::Kind::Digits:
            return "letter-digits";
        case Collation::Group::Kind::Other:
            return "letter-other-" + std::to_string(index);
        case Collation::Group::Kind::Letter:
            break;
    }
    return "letter-" + Slug(group.label);
}

}  // namespace

void ConvertSitemapHtml5(const IndexSource &source, const Html5Options &options, ByteSink &sink,
                         WarningSink *warnings) {
    // First reading: encoding, language, cross-references.
    // The See Also names sort in a quarter of the records' budget, before the records and beside them.
    const std::size_t seeAlsoBudget = options.recordsBudget / 4;
    FirstReadingResult firstReading =
        ReadFirst(source, options.encoding.has_value(), seeAlsoBudget, options.valueBudget);
    FirstReading &first = *firstReading.reading;
    // The reader may read again from a point of recovery; the check must have seen each byte once. A
    // second reading of the same bytes can only make the check stricter, never let invalid bytes pass.
    const EncodingChoice choice = ChooseEncoding({options.encoding, first.utf8Check.Valid(),
                                                  first.hints.Charset(), options.helpEncoding, &first.guess},
                                                 warnings);
    std::unique_ptr<Codec> entityCodec;
    const Codec *entityBytes = options.encoding && !choice.codec->IsUtf8() ? choice.codec.get() : nullptr;
    if (warnings) {
        if (!choice.warning.empty()) warnings->Warn(0, choice.warning);
        if (warnings->WantsPassedOver()) {
            warnings->Warn(0, choice.codec->IsUtf8() && choice.said.empty()
                                  ? std::string("text read as UTF-8")
                                  : "text read as " + choice.codec->Name() + " (" + choice.said + ")");
        }
    }
    std::optional<std::string> language = options.language;
    if (!language) language = first.hints.Language();
    if (!language && choice.declaredOrGuessed) language = LanguageOfEncoding(choice.codec->Name());

    ValueDecoder decoder(*choice.codec, entityBytes);
    SeeAlsoTargets seeAlso(seeAlsoBudget);
    {
        std::string last;
        bool any = false;
        first.seeAlso.Drain([&](std::string_view raw, std::string_view) {
            if (any && raw == last) return;
            any = true;
            last.assign(raw);
            seeAlso.AddName(MatchKey(CollapseBlanks(decoder.Decode(raw))));
        });
        first.seeAlso.ReleaseScratch();
    }

    // Second reading: every keyword a record, in the order of the page.
    const Collation &collation = CollationFor(language ? *language : std::string());
    std::vector<bool> groupsUsed(collation.Groups().size());
    SortedRecords records(options.recordsBudget);
    std::uint64_t recordCount = 0;
    LongTexts longTexts;
    {
        KeywordCollector collector(decoder, collation, options.indexOrder, records, seeAlso, groupsUsed,
                                   longTexts);
        SitemapReader reader(collector, warnings);
        reader.StreamLongValues();
        reader.SetValueBudget(options.valueBudget);
        reader.Read(source, std::move(firstReading.recoveries));
        collector.Finish();
        recordCount = collector.Records();
    }

    // Ids: the page's own elements first, the letters, then the keywords See Also leads to, then each
    // keyword as it is written; so no keyword takes the filter's id, and a link to it leads to it.
    IdAllocator ids;
    for (const std::string_view own : kPageOwnIds) ids.Allocate(own);
    std::vector<std::string> groupIds(collation.Groups().size());
    std::vector<BarLink> bar;
    for (std::size_t g = 0; g < groupIds.size(); ++g) {
        if (!groupsUsed[g]) continue;
        const Collation::Group &group = collation.Groups()[g];
        groupIds[g] = ids.Allocate(GroupIdStem(group, g));
        bar.push_back({group.label, groupIds[g], group.kind});
    }
    seeAlso.AllocateIds(ids);

    const PageWords &words = PageWordsFor(language ? *language : std::string());
    PageFrame frame{PageTitle(options, words), language, {kPageStyle}, {}, options.siteLinks, {}};
    if (recordCount > 0) frame.scripts.push_back(kFilterScript);
    PageOutput out(sink, longTexts);
    out(FrameTop(frame));
    WriteBar(out, words, bar, recordCount > 0);
    const BodyReport body = WriteBody(records, out, ids, seeAlso, collation, groupIds, words, options);
    out("</main>\n");
    out(FrameBottom(frame));
    out.Flush();

    if (!warnings) return;
    if (decoder.Replaced() != 0) {
        warnings->Warn(0, std::to_string(decoder.Replaced()) + " bytes or characters could not be shown as " +
                              choice.codec->Name() + " text; they appear as U+FFFD" +
                              (options.encoding ? std::string() : " (--encoding=NAME reads them otherwise)"));
    }
    if (body.localOnlyCount != 0) {
        const std::size_t count = body.localOnlyCount;
        warnings->Warn(0, std::to_string(count) + (count == 1 ? " link leads" : " links lead") +
                              " to files only the index's own computer has (a drive or network path, "
                              "file:, another compiled help file), shown without a link" +
                              (warnings->WantsPassedOver() ? "" : " (--verbose lists them)"));
        if (warnings->WantsPassedOver()) {
            for (const std::string &target : body.localOnly)
                warnings->Warn(0, "not a link: " + Printable(target, kShownTarget));
        }
    }
    if (body.keywords == 0) warnings->Warn(0, kNoEntriesWarning);
}

}  // namespace quorvel::html5
