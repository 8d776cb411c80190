/*
 * Runs the hhk2html command: it reads the arguments, refuses options that do not go together,
 * writes the page, the site or the help text, and turns the outcome into an exit status. run
 * drives this in a fixed order: ReadCommandLine gives filled Options or a finished status,
 * ConflictOf compares the options with one another, and ConvertCommand does the work. A single
 * page, of keywords or of contents, goes through the local Convert into a ByteSink, so standard
 * output and an output file share one path; a site takes its own. Parsing relies on getopt's
 * global variables, so two runs must not parse at the same time.
 */
#include "cli/Hhk2Html.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>

#include "cli/BuildVersion.h"
#include "index/Convert.h"
#include "index/chm/OpenIndex.h"
#include "index/files/OutputFile.h"

namespace quorvel::cli {

namespace {

constexpr const char *kProgram = "hhk2html";
// UsageError puts this inside a message of one line, so the text must hold no line break; the
// laid-out version belongs in kHelp.
constexpr const char *kUsage =
    "Usage: hhk2html [-t TITLE] [-o OUTPUT] [--reader=sitemap|exact] [--format=classic|html5] "
    "[--encoding=NAME] [--lang=TAG] [--order=language|index] [--verbose] [--contents] [--index NAME] "
    "[--topics DIR [--force]] INDEX, or hhk2html --site DIR [--force] [-t TITLE] [--index NAME]... "
    "[--encoding=NAME] [--lang=TAG] [--order=language|index] FILE.chm";

// A raw string, so quotes and line breaks print as they stand here. A closing parenthesis directly
// followed by a double quote would end the text early.
constexpr const char *kHelp = R"(Usage: hhk2html [OPTION]... INDEX
Convert an HTML Help keyword index (.hhk) into a plain HTML page whose headings are the keywords
and whose links are their topics. INDEX - reads standard input. INDEX may also be a compiled help
file (.chm, known by its first bytes): its keyword index is read.

  -t, --title=TITLE    title shown at the top of the page
                       (default: "Generated HTML Index from INDEX")
  -o, --output=OUTPUT  write the page to OUTPUT instead of standard output;
                       OUTPUT is replaced only once the whole page is written
      --reader=READER  how to read INDEX:
                         sitemap  (the default) read it as an HTML parser
                                  would, whatever wrote it: every keyword and
                                  topic, lists nested to any depth, See Also
                                  references, any line ends, tag case, quoting
                         exact    the Quorvel window's reading, which knows
                                  one layout only; gives its page byte for byte
      --format=FORMAT  the page to write:
                         classic  (the default) the plain page of headings
                                  and links that the Quorvel window makes
                         html5    a page for the web: UTF-8, a letter bar, an
                                  id on every keyword, links that work on a
                                  web server, readable on a phone; read with
                                  the sitemap reader
      --encoding=NAME  for html5: the encoding of an index that is not UTF-8
                       (any name iconv knows: windows-1251, shift_jis, ...;
                       not UTF-7, HZ or ISO-2022-JP, whose ASCII bytes may
                       stand for other characters);
                       character references up to &yuml; then stand for its
                       bytes, as some tools wrote them (default: the charset
                       the index declares, else windows-1252; --verbose says
                       which was used); an encoding guessed from the
                       text of an index that declares none is always told
      --lang=TAG       for html5: the language of the index (a BCP 47 tag:
                       en, de, sv, ru, ja, ...), over what its header says;
                       it gives the page's lang, the keywords' order and the
                       letter groups (default: the header's language, else
                       the root order of Unicode)
      --order=ORDER    for html5: the order of the keywords:
                         language  (the default) as the index's language
                                   sorts them, sub-keywords under their
                                   keyword, each keyword once with all its
                                   topics
                         index     as the index lists them; a keyword
                                   repeated in a row is made one
      --verbose        report on standard error, by line, also what the
                       sitemap reader passed over: Merge references, objects
                       with nothing usable, unbalanced lists (what is lost or
                       recovered is always reported; the exit status stays)
      --contents       write the table of contents (.hhc) as a nested tree of
                       books and pages in its own order instead: INDEX is the
                       .hhc (taken as one anyway when named .hhc), or a compiled
                       help file whose .hhc is read
      --index=NAME     the index (or with --contents the .hhc) to read from a
                       compiled help file that holds several (default: the one
                       its default window shows, else the one it names, else
                       its only one); with --site give it twice to pick both:
                       a NAME ending in .hhc picks the contents
      --topics=DIR     also write every file of the compiled help file into
                       DIR, keeping its folders, so that the page's links
                       resolve when the page is written into DIR as well
      --site=DIR       write a website of the compiled help file INDEX into
                       DIR instead: every file of the help, a contents page,
                       the keyword index as --format=html5 writes it, and a
                       start page (index.html, unless the help has a file of
                       that name) showing the contents beside the way into
                       the help's first topic; every page links to the others
      --force          let --topics and --site replace files that exist in DIR
  -h, --help           display this help and exit
      --version        output version information and exit

Exit status: 0 on success, 1 when a file cannot be read or written, 2 on a usage error.
)";

// The command line as given, before the options are checked against each other. An optional tells
// an option left out from one given an empty value; title has no such distinction, and an empty
// one counts as not given.
struct Options {
    std::string title;
    std::optional<std::string> output;
    IndexReader reader = IndexReader::Sitemap;
    PageFormat format = PageFormat::Classic;
    bool verbose = false;
    std::optional<std::string> encoding;
    std::optional<std::string> language;
    KeywordOrder order = KeywordOrder::Language;
    // The default of order is also a value the user can ask for, so order alone cannot show
    // whether --order was used. ConflictOf needs to know, to refuse even --order=language with the
    // classic format.
    bool orderGiven = false;
    std::vector<std::string> indexNames;  // --index, each time given: entries of a compiled help file
    std::optional<std::string> topics;
    std::optional<std::string> site;
    bool force = false;
    bool contents = false;
    std::string index;
};

// The false takes the place of the --contents flag that Convert passes, so here the answer rests
// on the name.
bool NamesContents(const std::string &name) {
    return chm::WantsContents(false, name);
}

// The entry --index names for a page of one kind: the .hhc for the contents, any other for the keyword
// index; with one --index alone, that one for whichever page is made.
std::optional<std::string> IndexNamed(const Options &options, bool contents) {
    // A lone name is returned without a look at its kind, so --contents with --index=a.hhk asks
    // for a.hhk. With --site the kind does count: a lone toc.hhc serves the contents, and the
    // keyword index gets no name.
    if (options.indexNames.size() == 1 && !options.site) return options.indexNames.front();
    // ConflictOf has already refused two names of the same kind, so at most one name can match and
    // the order in which they were given does not matter.
    for (const std::string &name : options.indexNames) {
        if (NamesContents(name) == contents) return name;
    }
    return std::nullopt;
}

// Lets a conversion write to an ordinary stream. The stream is held by reference and must outlive
// the sink. Write reports no failure itself: the stream remembers it, and Flushed must be called
// after the last write to find it.
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(std::ostream &out) : out_(out) {}
    void Write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::ostream &out_;
};

// Whatever was written to standard output must have arrived: a full disk or a closed pipe is a failure.
int Flushed(std::ostream &out, std::ostream &err) {
    // A stream that failed in an earlier write still tests false after the flush, so this one
    // check covers everything written before it.
    if (out.flush()) return kExitOk;
    err << kProgram << ": write error\n";
    return kExitFailure;
}

// The problem often quotes an argument as typed, so it passes through Printable here and callers
// can build it from raw text. Returning the status lets a caller report and leave in one
// statement.
int UsageError(std::ostream &err, const std::string &problem) {
    err << kProgram << ": " << Printable(problem) << " (" << kUsage << "; try 'hhk2html --help')\n";
    return kExitUsage;
}

// "hhk2html: INDEX:LINE: message" (or "hhk2html: INDEX: message" for the whole index), one line each,
// with no byte of the index or its name reaching the terminal raw. What a reader passes over by design
// is told only with --verbose.
class WarningPrinter final : public WarningSink {
public:
    // The name is made printable once and kept as a copy, while the error stream is only referred
    // to and must outlive the printer.
    WarningPrinter(std::ostream &err, std::string_view index, bool verbose)
        : err_(err), index_(Printable(index)), verbose_(verbose) {}
    void Warn(std::uint64_t line, std::string_view message) override {
        err_ << kProgram << ": " << index_;
        if (line != 0) err_ << ':' << line;
        err_ << ": " << Printable(message) << '\n';
    }
    bool WantsPassedOver() const override { return verbose_; }

private:
    std::ostream &err_;
    std::string index_;
    bool verbose_;
};

// Standard input, a compiled help file's index, or the index file itself, all read alike.
void Convert(const Options &options, std::istream &in, ByteSink &out, std::ostream &err) {
    WarningPrinter printer(err, options.index, options.verbose);
    // Contents are settled before anything is opened as a keyword index, by the flag or by the
    // name of INDEX. The braces fill the request by position, so their order must follow its
    // fields.
    if (chm::WantsContents(options.contents, options.index))
        return chm::ConvertContentsOf(
            {options.index, IndexNamed(options, true), options.format == PageFormat::Html5, options.title,
             options.encoding, options.language},
            in, out, &printer);
    const std::optional<std::string> indexName = IndexNamed(options, false);
    // The source must stay alive until the conversion below has finished reading it. For standard
    // input indexName is empty in practice, since ConvertCommand refuses --index together with
    // "-".
    const std::unique_ptr<IndexSource> source = options.index == "-"
                                                    ? chm::OpenStandardInput(in, indexName)
                                                    : chm::OpenIndex(options.index, indexName);
    // Filled by position: a field added to or moved within ConvertOptions has to be matched here.
    // The title and language are the user's own at this point and may be completed below.
    ConvertOptions convert{options.reader,   options.format,   options.title, options.index,
                           options.encoding, options.language, options.order, chm::HelpEncodingOf(*source)};
    // The web page of a compiled file is titled and in the language as the help says of itself.
    std::string ownTitle;
    // The classic page skips this and keeps only what the options say. ownTitle is declared
    // outside the block so that its text lasts through the conversion, however convert holds its
    // title.
    if (options.format == PageFormat::Html5) {
        // A title from -t wins, and the help is asked only without one. If the help has none
        // either, ownTitle stays empty and convert.title is left empty as well.
        if (options.title.empty()) ownTitle = chm::HelpTitleOf(*source).value_or(std::string());
        if (!ownTitle.empty()) convert.title = ownTitle;
        // A --lang value comes first; the language of the help only fills the gap.
        if (!convert.language) convert.language = chm::HelpLanguageOf(*source);
    }
    // The titles are looked up through the path of INDEX, which standard input does not have.
    if (options.format == PageFormat::Html5 && options.index != "-")
        convert.topicTitles = chm::CompiledTopicTitles(*source, options.index, options.topics);
    // The qualified name means the library's Convert, not this function of the same name.
    quorvel::Convert(convert, *source, out, &printer);
}

// Long options without a short letter start at 256, above any character code, so getopt_long's
// result cannot be mistaken for 't', 'o', 'h', ':' or '?'. kReader is 257, and so on up to kSite
// at 267.
enum LongOption : int {
    kVersion = 256,
    kReader,
    kVerbose,
    kIndex,
    kTopics,
    kForce,
    kFormat,
    kEncoding,
    kLang,
    kOrder,
    kContents,
    kSite
};

// With a null flag pointer getopt_long returns the last field, so --title arrives as 't' just like
// -t. It also accepts unambiguous beginnings, such as --enc for --encoding, so a new name can make
// a shortening that worked ambiguous. The row of zeros ends the table and must stay last.
constexpr option kLongOptions[] = {
    {"title", required_argument, nullptr, 't'},
    {"output", required_argument, nullptr, 'o'},
    {"reader", required_argument, nullptr, kReader},
    {"format", required_argument, nullptr, kFormat},
    {"encoding", required_argument, nullptr, kEncoding},
    {"lang", required_argument, nullptr, kLang},
    {"order", required_argument, nullptr, kOrder},
    {"verbose", no_argument, nullptr, kVerbose},
    {"index", required_argument, nullptr, kIndex},
    {"topics", required_argument, nullptr, kTopics},
    {"force", no_argument, nullptr, kForce},
    {"contents", no_argument, nullptr, kContents},
    {"site", required_argument, nullptr, kSite},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Takes one option with its value into options; returns the usage problem when the value is not one
// the option takes.
std::optional<std::string> TakeOption(int option, std::string_view value, Options &options) {
    // Help, version and getopt's error codes are handled by the caller and do not reach this
    // switch. There is no default case, so an option added to the table but not here would be
    // accepted and do nothing. When an option is repeated the last value wins, except for --index,
    // which collects them.
    switch (option) {
        case 't':
            options.title = value;
            break;
        case 'o':
            options.output = std::string(value);
            break;
        case kReader:
            if (value == "sitemap") {
                options.reader = IndexReader::Sitemap;
            } else if (value == "exact") {
                options.reader = IndexReader::Exact;
            } else {
                return "invalid reader '" + std::string(value) + "' (sitemap or exact)";
            }
            break;
        case kFormat:
            if (value == "classic") {
                options.format = PageFormat::Classic;
            } else if (value == "html5") {
                options.format = PageFormat::Html5;
            } else {
                return "invalid format '" + std::string(value) + "' (classic or html5)";
            }
            break;
        case kVerbose:
            options.verbose = true;
            break;
        case kEncoding:
            options.encoding = std::string(value);
            break;
        case kLang:
            // What is stored is the tag as ReadLanguageTag returns it, not the text typed. An
            // empty result means the text was refused.
            options.language = ReadLanguageTag(value);
            if (!options.language)
                return "invalid language tag '" + std::string(value) + "' (such as en, de-CH, ja)";
            break;
        case kOrder:
            if (value == "language") {
                options.order = KeywordOrder::Language;
            } else if (value == "index") {
                options.order = KeywordOrder::Index;
            } else {
                return "invalid order '" + std::string(value) + "' (language or index)";
            }
            options.orderGiven = true;
            break;
        case kIndex:
            // The number and kinds of the names are not judged yet, because a --site that allows
            // two may still follow on the command line.
            options.indexNames.emplace_back(value);
            break;
        case kTopics:
            options.topics = std::string(value);
            break;
        case kForce:
            options.force = true;
            break;
        case kContents:
            options.contents = true;
            break;
        case kSite:
            options.site = std::string(value);
            break;
    }
    return std::nullopt;
}

// The command line read into options, or the exit status when the command is answered by reading it:
// --help, --version or a usage error.
std::variant<Options, int> ReadCommandLine(const std::vector<std::string> &args, std::ostream &out,
                                           std::ostream &err) {
    // getopt wants mutable C strings; keep copies alive for the whole parse.
    std::vector<std::string> storage(args);
    // These pointers lead into the strings of storage, so storage must not change while argv is in
    // use. The first element of args has to be the program's name, since getopt skips it.
    std::vector<char *> argv;
    for (std::string &arg : storage) argv.push_back(arg.data());
    // C code expects a null pointer after the last argument. argc comes from storage and so does
    // not count it.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    // Meant for getopt's error results, when optind has moved past the argument at fault. For
    // "hhk2html --title" optind is 2, so this gives argv[1], "--title".
    const auto lastArgument = [&] { return std::string(argv[static_cast<std::size_t>(optind) - 1]); };

    Options options;
    // Zero rather than one, because glibc takes zero as the request to reset its hidden scanning
    // state too, such as a place inside a group of short letters left by an earlier run that
    // stopped midway.
    optind = 0;  // restart getopt for every in-process run
    opterr = 0;  // we print our own one-line messages
    // The colon at the start of the short options makes a missing value come back as ':' instead
    // of '?', which keeps the two messages below apart.
    for (int c; (c = ::getopt_long(argc, argv.data(), ":t:o:h", kLongOptions, nullptr)) != -1;) {
        // Answered as soon as it is met: "--help --reader=x" prints the help, while "--reader=x
        // --help" is a usage error because the reader is checked first.
        if (c == 'h') {
            out << kHelp;
            return Flushed(out, err);
        }
        if (c == kVersion) {
            out << "hhk2html (Quorvel) " << BuildVersion() << '\n';
            return Flushed(out, err);
        }
        if (c == ':') return UsageError(err, "option '" + lastArgument() + "' requires an argument");
        // An unknown short letter is in optopt and is quoted alone, since in a group like -xh
        // optind has not yet moved past the argument. For an unknown long name optopt is zero, and
        // the whole argument is quoted.
        if (c == '?') {
            return UsageError(
                err, "unrecognized option '" +
                         (optopt != 0 ? std::string("-") + static_cast<char>(optopt) : lastArgument()) + "'");
        }
        // optarg is null for an option that takes no value, and a string_view must not be built
        // from a null pointer, hence the empty string.
        if (const auto problem = TakeOption(c, optarg != nullptr ? optarg : "", options))
            return UsageError(err, *problem);
    }
    // getopt_long has moved the operands behind the options in argv, not in storage: read them from argv.
    if (optind >= argc) return UsageError(err, "missing INDEX operand");
    // optind now stands at the first operand, so the one after it is the first too many: for
    // "a.hhk b.hhk" the message names b.hhk.
    if (argc - optind > 1)
        return UsageError(err,
                          "extra operand '" + std::string(argv[static_cast<std::size_t>(optind) + 1]) + "'");
    // Copied into a string of its own, because argv and storage end with this function.
    options.index = argv[static_cast<std::size_t>(optind)];
    return options;
}

// The usage problem of options that do not go together, or of an encoding the page cannot be read in.
std::optional<std::string> ConflictOf(const Options &options) {
    // These checks wait until the whole line has been read, so the order of the options does not
    // matter. The first conflict found is the only one reported.
    const bool html5 = options.format == PageFormat::Html5;
    if (options.force && !options.topics && !options.site) return "--force is for --topics and --site";
    if (options.site && (options.topics || options.output || options.contents))
        return "--site writes its own pages: not with --topics, -o or --contents";
    if (html5 && options.reader == IndexReader::Exact)
        return "--format=html5 reads with the sitemap reader, not --reader=exact";
    if (options.site && options.reader == IndexReader::Exact)
        return "--site's pages are read with the sitemap reader, not --reader=exact";
    if (options.encoding && !html5 && !options.site) return "--encoding is for --format=html5 and --site";
    if (options.language && !html5 && !options.site) return "--lang is for --format=html5 and --site";
    if (options.orderGiven && !html5 && !options.site) return "--order is for --format=html5 and --site";
    // The size tests come first so that the second name is read only when there are exactly two.
    // toc.hhc with words.hhk passes, as only one names contents; two .hhk names are refused.
    if (options.indexNames.size() > 1 &&
        (!options.site || options.indexNames.size() > 2 ||
         NamesContents(options.indexNames[0]) == NamesContents(options.indexNames[1])))
        return "--index is given twice only with --site: one .hhc and one keyword index";
    // Caught here rather than in run, so that a bad encoding name ends with the status for usage
    // errors, not the one for failed files, and before any output is begun.
    if (options.encoding) {
        try {
            CheckEncodingName(*options.encoding);
        } catch (const std::runtime_error &error) {
            return error.what();
        }
    }
    return std::nullopt;
}

// Whether the output file is the index itself, named as a path or given as standard input.
bool OutputIsIndex(const Options &options, const OutputFile &file, const std::istream &in) {
    // A named index is compared by its path, standard input by its descriptor, as it has no path
    // to offer.
    if (options.index != "-") return file.Target().IsSameFileAs(options.index);
    // Standard input's file is known only when in is the process's own standard input.
    return &in == &std::cin && file.Target().IsSameFileAs(STDIN_FILENO);
}

// Converts as options say; throws for what cannot be read or written.
int ConvertCommand(const Options &options, std::istream &in, std::ostream &out, std::ostream &err) {
    // Only these options need the file's kind before the conversion, which learns it anyway.
    if ((!options.indexNames.empty() || options.topics || options.site) &&
        (options.index == "-" || !chm::IsCompiledHelpFile(options.index)))
        return UsageError(err, options.site
                                   ? "--site needs a compiled help file (.chm) as INDEX"
                                   : "--index and --topics need a compiled help file (.chm) as INDEX");
    // A site is complete in itself, so this branch returns without reaching the single-page code
    // below. The two IndexNamed calls fill the request by position: keyword index first, contents
    // second.
    if (options.site) {
        WarningPrinter printer(err, options.index, options.verbose);
        const chm::SiteReport report = chm::WriteSite(
            {options.index, *options.site, IndexNamed(options, false), IndexNamed(options, true),
             options.title, options.encoding, options.language, options.order, options.force},
            &printer);
        if (options.verbose) {
            err << kProgram << ": " << Printable(*options.site) << ": " << report.files
                << " files of the help, " << report.copies.size()
                << " copies under the names topics give them in another case; start page "
                << Printable(report.startPage) << '\n';
        }
        return kExitOk;
    }
    // The topics are written before the page is begun, so an exception here means no page is made.
    // The output path goes along because the page may be meant for the same folder.
    if (options.topics)
        chm::WriteCompiledHelpTopics(options.index, IndexNamed(options, false), *options.topics,
                                     options.force, options.output);
    // Bytes sent to standard output cannot be taken back: if the conversion throws partway, what
    // was written stays written and only the exit status tells of the failure.
    if (!options.output) {
        StreamSink stream(out);
        Convert(options, in, stream, err);
        return Flushed(out, err);
    }
    // Called before the output file is opened, so that there is no moment when a signal could end
    // the program with the file begun and no cleanup set up.
    RemoveOutputLeftoversOnFatalSignals();
    OutputFile file(*options.output);
    // Checked before the conversion writes anything. This return leaves the file uncommitted, as
    // does an exception from Convert below.
    if (OutputIsIndex(options, file, in)) {
        err << kProgram << ": "
            << Printable(options.index == "-" ? "standard input" : "'" + options.index + "'") << " and '"
            << Printable(*options.output) << "' are the same file\n";
        return kExitFailure;
    }
    Convert(options, in, file, err);
    // Commit must come last: it is reached only when the whole page has been converted without an
    // exception.
    file.Commit();
    return kExitOk;
}

}  // namespace

// Takes its streams as parameters and returns the status instead of exiting, so it can be called
// repeatedly within one process.
int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err) {
    std::variant<Options, int> read = ReadCommandLine(args, out, err);
    // An int here means that the command has been answered already, by the help, the version or a
    // usage message, and nothing is left to convert.
    if (const int *status = std::get_if<int>(&read)) return *status;
    const Options &options = std::get<Options>(read);
    if (const auto conflict = ConflictOf(options)) return UsageError(err, *conflict);
    // Failures below arrive as exceptions and become one printable line and the failure status.
    // Usage errors found in ConvertCommand are returned instead, and so keep their own status.
    try {
        return ConvertCommand(options, in, out, err);
    } catch (const std::exception &error) {
        err << kProgram << ": " << Printable(error.what()) << '\n';
        return kExitFailure;
    }
}

}  // namespace quorvel::cli
