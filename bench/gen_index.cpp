// gen_index: writes a large keyword index in the classic layout to standard output, for the
// benchmarks. The same shape, BYTES and SEED always give the same file, on any compiler.
//
// Besides that usual index, --shape=NAME writes one of the inputs that once made memory or time grow
// with the file (see kShapes), about BYTES bytes each.
//
// The layout is what help authoring tools write: a seven-line header ending in the top-level <UL>,
// tab-indented objects with one parameter per line, keywords with one or several topics, nested
// sub-keyword lists, CR LF line ends. Every object has a topic and every nested list ends with a
// single-topic sub-keyword, so the page has no open rows and no list that is never left.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// splitmix64: tiny, fast and the same everywhere (the standard distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool Percent(unsigned p) { return Below(100) < p; }

    template <std::size_t N>
    std::string_view Pick(const std::array<std::string_view, N> &words) {
        return words[Below(N)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 48> kNouns = {
    "window",       "dialog box", "menu",           "toolbar",  "status bar",  "file",      "folder",
    "printer",      "font",       "bitmap",         "icon",     "cursor",      "clipboard", "registry",
    "thread",       "process",    "message",        "timer",    "keyboard",    "mouse",     "scroll bar",
    "list box",     "combo box",  "edit control",   "button",   "tab control", "tree view", "list view",
    "progress bar", "tooltip",    "property sheet", "wizard",   "database",    "table",     "query",
    "report",       "form",       "macro",          "template", "style",       "paragraph", "bookmark",
    "hyperlink",    "index",      "topic",          "glossary", "search",      "help file",
};

constexpr std::array<std::string_view, 24> kVerbs = {
    "creating", "deleting", "opening", "closing",   "saving",    "printing",  "moving",      "resizing",
    "copying",  "renaming", "sorting", "filtering", "importing", "exporting", "formatting",  "selecting",
    "hiding",   "showing",  "locking", "sharing",   "linking",   "embedding", "registering", "customizing",
};

constexpr std::array<std::string_view, 16> kTitleForms = {
    "About ",       "How to Use ", "Working with ", "Overview of ",  "Troubleshooting ", "Tips for ",
    "Reference: ",  "Changing ",   "Setting Up ",   "Using ",        "Options for ",     "Shortcuts for ",
    "Examples of ", "Limits on ",  "Errors in ",    "Settings for ",
};

constexpr std::array<std::string_view, 12> kFolders = {
    "html/",   "html/basics/", "html/howto/",  "html/reference/", "html/concepts/", "html/tips/",
    "topics/", "topics/ui/",   "topics/data/", "topics/admin/",   "ref/",           "ref/api/",
};

constexpr std::string_view kHeader =
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<meta name=\"GENERATOR\" content=\"Microsoft&reg; HTML Help Workshop 4.1\">\r\n"
    "<!-- Sitemap 1.0 -->\r\n"
    "</HEAD><BODY>\r\n"
    "<UL>\r\n";

constexpr std::string_view kFooter =
    "</UL>\r\n"
    "</BODY></HTML>\r\n";

class IndexWriter {
public:
    explicit IndexWriter(std::uint64_t seed) : random_(seed) {}

    std::size_t Written() const { return written_ + buffer_.size(); }

    void Put(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= kBlock) Flush();
    }

    void Flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
            std::perror("gen_index: write error");
            std::exit(1);
        }
        written_ += buffer_.size();
        buffer_.clear();
    }

    // One top-level keyword with its topics, sometimes followed by a nested list of sub-keywords.
    void Keyword() {
        const std::string keyword = KeywordText();
        Object(1, keyword, TopicCount());
        if (random_.Percent(20)) SubList(keyword);
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;

    std::size_t TopicCount() {
        // Most keywords lead to one topic; some to a handful.
        const std::size_t roll = random_.Below(100);
        if (roll < 55) return 1;
        if (roll < 80) return 2;
        if (roll < 92) return 3;
        return 4 + random_.Below(5);
    }

    std::string KeywordText() {
        std::string text;
        switch (random_.Below(5)) {
            case 0:
                text.append(random_.Pick(kNouns));
                text.append("s");
                break;
            case 1:
                text.append(random_.Pick(kNouns));
                text.append(", ");
                text.append(random_.Pick(kVerbs));
                break;
            case 2:
                text.append(random_.Pick(kVerbs));
                text.append(" ");
                text.append(random_.Pick(kNouns));
                text.append("s");
                break;
            case 3:
                text.append(random_.Pick(kNouns));
                text.append(" properties");
                break;
            default:
                text.append(random_.Pick(kNouns));
                text.append(" &amp; ");
                text.append(random_.Pick(kNouns));
                break;
        }
        AppendNumber(text, " ", ++serial_);  // keeps keywords distinct, as in a real index
        return text;
    }

    std::string TitleText(std::string_view keyword) {
        std::string text(random_.Pick(kTitleForms));
        if (random_.Percent(50)) {
            text.append(keyword);
        } else {
            const std::string_view noun = random_.Pick(kNouns);
            text.append(random_.Pick(kVerbs));
            text.append(std::string_view("aeiou").find(noun.front()) == std::string_view::npos ? " a "
                                                                                               : " an ");
            text.append(noun);
        }
        return text;
    }

    std::string TargetText() {
        std::string text(random_.Pick(kFolders));
        text.append(random_.Pick(kNouns));
        for (char &c : text) {
            if (c == ' ') c = '_';
        }
        AppendNumber(text, "_", random_.Below(100000));
        text.append(random_.Percent(90) ? ".htm" : ".htm#section");
        return text;
    }

public:
    static void AppendNumber(std::string &text, std::string_view separator, std::size_t number) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        text.append(separator);
        text.append(digits, result.ptr);
    }

private:
    void Indent(int depth) { Put(std::string_view("\t\t\t\t\t\t", static_cast<std::size_t>(depth))); }

    void Param(int depth, std::string_view name, std::string_view value) {
        Indent(depth + 1);
        Put("<param name=\"");
        Put(name);
        Put("\" value=\"");
        Put(value);
        Put("\">\r\n");
    }

    void Object(int depth, std::string_view keyword, std::size_t topics) {
        Indent(depth);
        Put("<LI> <OBJECT type=\"text/sitemap\">\r\n");
        Param(depth, "Name", keyword);
        for (std::size_t t = 0; t < topics; ++t) {
            Param(depth, "Name", TitleText(keyword));
            Param(depth, "Local", TargetText());
        }
        Indent(depth + 1);
        Put("</OBJECT>\r\n");
    }

    void SubList(std::string_view parent) {
        Indent(1);
        Put("<UL>\r\n");
        const std::size_t count = 1 + random_.Below(6);
        for (std::size_t s = 0; s < count; ++s) {
            std::string sub(random_.Pick(kVerbs));
            sub.append(" ");
            sub.append(parent);
            // The last one has a single topic: that is how the classic reader knows the list ended.
            Object(2, sub, s + 1 == count ? 1 : TopicCount());
        }
        Indent(1);
        Put("</UL>\r\n");
    }

    Random random_;
    std::string buffer_;
    std::size_t written_ = 0;
    std::size_t serial_ = 0;
};

bool ParseNumber(const char *text, std::uint64_t &value) {
    const char *end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end && result.ptr != text;
}

// Runs of value text: words, spaces, a reference and the bytes the page escapes.
constexpr std::string_view kValueText = "keyword text &amp; more <b>words</b> 'quoted' and so on, ";

// bytes of value text, each run of it on a line of its own when lineEnds is set.
void PutValueText(IndexWriter &out, std::uint64_t bytes, bool lineEnds) {
    std::string chunk;
    while (chunk.size() < (1 << 16)) {
        chunk.append(kValueText);
        if (lineEnds) chunk.append("\r\n");
    }
    for (std::uint64_t put = 0; put < bytes; put += chunk.size())
        out.Put(std::string_view(chunk).substr(
            0, static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - put))));
}

// One value of the parameter named param (a keyword's Name, or a Local, See Also or Merge after one).
void OneValue(IndexWriter &out, std::uint64_t bytes, bool lineEnds, bool closed, std::string_view param) {
    out.Put(kHeader);
    // The exact reader passes over the first records after the header; the value comes after them.
    for (int i = 0; i < 3; ++i) out.Keyword();
    out.Put("\t<LI> <OBJECT type=\"text/sitemap\">\r\n");
    if (param != "Name") out.Put("\t\t<param name=\"Name\" value=\"one value\">\r\n");
    out.Put("\t\t<param name=\"");
    out.Put(param);
    out.Put("\" value=\"");
    PutValueText(out, bytes, lineEnds);
    if (!closed) return;
    out.Put("\">\r\n\t\t<param name=\"Local\" value=\"a.htm\">\r\n\t\t</OBJECT>\r\n");
    out.Put(kFooter);
}

// One param whose name, not its value, is BYTES bytes long, in a keyword's object.
void OneParamName(IndexWriter &out, std::uint64_t bytes) {
    out.Put(kHeader);
    for (int i = 0; i < 3; ++i) out.Keyword();
    out.Put("\t<LI> <OBJECT type=\"text/sitemap\">\r\n\t\t<param name=\"Name\" value=\"one value\">\r\n");
    out.Put("\t\t<param name=\"");
    PutValueText(out, bytes, true);
    out.Put("\" value=\"v\">\r\n\t\t<param name=\"Local\" value=\"a.htm\">\r\n\t\t</OBJECT>\r\n");
    out.Put(kFooter);
}

// Entries each one level deeper than the one before, as far as the lists go.
void Deep(IndexWriter &out, std::uint64_t bytes) {
    out.Put(kHeader);
    for (std::size_t serial = 1; out.Written() + kFooter.size() < bytes; ++serial) {
        std::string number;
        IndexWriter::AppendNumber(number, "", serial);
        out.Put("<UL><LI> <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"level keyword ");
        out.Put(number);
        out.Put("\"><param name=\"Local\" value=\"level");
        out.Put(number);
        out.Put(".htm\"></OBJECT>\r\n");
    }
    out.Put(kFooter);
}

// One keyword whose object holds BYTES bytes of topics (a Name and a Local each) or of See Also names,
// each distinct.
void OneKeywordOfMany(IndexWriter &out, std::uint64_t bytes, bool seeAlso) {
    out.Put(kHeader);
    out.Put("\t<LI> <OBJECT type=\"text/sitemap\">\r\n\t\t<param name=\"Name\" value=\"hub\">\r\n");
    for (std::size_t serial = 1; out.Written() + kFooter.size() < bytes; ++serial) {
        std::string number;
        IndexWriter::AppendNumber(number, "", serial);
        if (seeAlso) {
            out.Put("\t\t<param name=\"See Also\" value=\"target keyword number ");
            out.Put(number);
            out.Put("\">\r\n");
        } else {
            out.Put("\t\t<param name=\"Name\" value=\"Topic ");
            out.Put(number);
            out.Put("\"><param name=\"Local\" value=\"t");
            out.Put(number);
            out.Put(".htm\">\r\n");
        }
    }
    out.Put("\t\t</OBJECT>\r\n");
    out.Put(kFooter);
}

// Keywords of about 260 bytes, each seeing also the one before it.
void SeeAlso(IndexWriter &out, std::uint64_t bytes) {
    out.Put(kHeader);
    std::string previous = "first keyword";
    for (std::size_t serial = 1; out.Written() + kFooter.size() < bytes; ++serial) {
        std::string name;
        while (name.size() < 252) name.append(kValueText.substr(0, 42));
        IndexWriter::AppendNumber(name, " ", serial);
        out.Put("\t<LI> <OBJECT type=\"text/sitemap\">\r\n\t\t<param name=\"Name\" value=\"");
        out.Put(name);
        out.Put("\">\r\n\t\t<param name=\"See Also\" value=\"");
        out.Put(previous);
        out.Put("\">\r\n\t\t</OBJECT>\r\n");
        previous.swap(name);
    }
    out.Put(kFooter);
}

void UsualIndex(IndexWriter &out, std::uint64_t bytes, std::string_view afterHeader) {
    out.Put(kHeader);
    out.Put(afterHeader);
    while (out.Written() + kFooter.size() < bytes) out.Keyword();
    out.Put(kFooter);
}

struct Shape {
    std::string_view name;
    std::string_view what;
};
constexpr std::array<Shape, 14> kShapes = {{
    {"index", "the usual index (the default)"},
    {"value", "one Name value of BYTES bytes on lines of 59 bytes"},
    {"see-also-value", "one See Also value of BYTES bytes on lines of 59 bytes"},
    {"merge-value", "one Merge value of BYTES bytes on lines of 59 bytes"},
    {"open-quote", "one Name value of BYTES bytes whose quote never closes"},
    {"line", "one line of BYTES bytes: a Name value with no line end"},
    {"param-name", "one param named by BYTES bytes on lines of 59 bytes"},
    {"see-also", "BYTES bytes of keywords of ~260 bytes, each with a See Also"},
    {"local-value", "one Local value of BYTES bytes on lines of 59 bytes"},
    {"deep", "BYTES bytes of keywords, each one level deeper than the one before"},
    {"many-topics", "one keyword with BYTES bytes of topics"},
    {"many-see-also", "one keyword with BYTES bytes of See Also names"},
    {"comment", "the usual index with one <!-- see also --> comment after the header"},
    {"comments", "eight unclosed <!-- at byte 0, then the usual index"},
}};

int Usage() {
    std::fputs(
        "Usage: gen_index [--shape=NAME] BYTES [SEED]  (writes an index of about BYTES bytes to "
        "standard output)\nShapes:\n",
        stderr);
    for (const Shape &shape : kShapes)
        std::fprintf(stderr, "  %-11.*s %.*s\n", static_cast<int>(shape.name.size()), shape.name.data(),
                     static_cast<int>(shape.what.size()), shape.what.data());
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string_view shape = "index";
    if (argc > 1 && std::string_view(argv[1]).starts_with("--shape=")) {
        shape = std::string_view(argv[1]).substr(8);
        --argc;
        ++argv;
    }
    std::uint64_t bytes = 0;
    std::uint64_t seed = 1;
    if (argc < 2 || argc > 3 || !ParseNumber(argv[1], bytes) || (argc == 3 && !ParseNumber(argv[2], seed)))
        return Usage();

    IndexWriter out(seed);
    if (shape == "index") {
        UsualIndex(out, bytes, "");
    } else if (shape == "value" || shape == "open-quote" || shape == "line") {
        OneValue(out, bytes, shape != "line", shape != "open-quote", "Name");
    } else if (shape == "param-name") {
        OneParamName(out, bytes);
    } else if (shape == "see-also-value") {
        OneValue(out, bytes, true, true, "See Also");
    } else if (shape == "merge-value") {
        OneValue(out, bytes, true, true, "Merge");
    } else if (shape == "see-also") {
        SeeAlso(out, bytes);
    } else if (shape == "local-value") {
        OneValue(out, bytes, true, true, "Local");
    } else if (shape == "deep") {
        Deep(out, bytes);
    } else if (shape == "many-topics" || shape == "many-see-also") {
        OneKeywordOfMany(out, bytes, shape == "many-see-also");
    } else if (shape == "comment") {
        UsualIndex(out, bytes, "<!-- see also -->\r\n");
    } else if (shape == "comments") {
        for (int i = 0; i < 8; ++i) out.Put("<!--");
        UsualIndex(out, bytes, "");
    } else {
        return Usage();
    }
    out.Flush();
    if (std::fflush(stdout) != 0) {
        std::perror("gen_index: write error");
        return 1;
    }
    return 0;
}
