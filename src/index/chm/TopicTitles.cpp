// The titles of a compiled help file's topics for the web page's labels (CompiledTopicTitles, OpenIndex.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "index/chm/CodePage.h"
#include "index/chm/CompiledContents.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/OpenIndex.h"
#include "index/chm/TopicFolder.h"
#include "index/chm/TopicTable.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/WebLink.h"

namespace quorvel::chm {

namespace {

// A topic page's title lies in its head; no more of the page is read.
constexpr std::size_t kMostHeadBytes = 64 * 1024;

// The start of the regular file at folder/page, where page is a path inside folder (no step leads
// out, no symbolic link is followed at its end); empty when there is none.
std::string HeadOfPage(const std::string &folder, const std::string &page) {
    const std::optional<std::vector<std::string>> steps = TopicPath(page);
    if (!steps) return {};
    std::string path = folder;
    for (const std::string &step : *steps) path += "/" + step;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string head;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        head.resize(kMostHeadBytes);
        std::size_t have = 0;
        for (ssize_t got = 1; got > 0 && have < head.size(); have += static_cast<std::size_t>(got))
            if ((got = ::read(fd, head.data() + have, head.size() - have)) < 0) got = 0;
        head.resize(have);
    }
    ::close(fd);
    return head;
}

// What is known of the help's titles, read when first asked: most pages ask for none.
struct Known {
    std::string path;
    std::optional<std::string> folder;
    bool read = false;
    TopicTable table;
    std::string encoding;  // of the table's titles, and of topic pages that declare none

    void Read() {
        read = true;
        try {
            CompiledHelp help(path);
            table = TopicTable::Read(help);
            // The compiler wrote titles in the code page of the help's language, as it wrote the index.
            encoding = CodePageEncoding(CodePageOfLcid(SystemLcid(help).value_or(0)));
            const html5::Codec check(encoding);
        } catch (const std::exception &) {
            table = TopicTable();
            encoding = CodePageEncoding(CodePageOfLcid(0));
        }
    }
};

}  // namespace

html5::TopicTitleLookup CompiledTopicTitles(const IndexSource &index, const std::string &path,
                                            const std::optional<std::string> &topicFolder) {
    if (dynamic_cast<const CompiledIndex *>(&index) == nullptr &&
        dynamic_cast<const CompiledContents *>(&index) == nullptr)
        return {};
    auto known = std::make_shared<Known>();
    known->path = path;
    known->folder = topicFolder;
    return [known](std::string_view target) -> std::optional<std::string> {
        const std::string page = html5::LocalPage(target);
        if (page.empty()) return std::nullopt;
        if (!known->read) known->Read();
        if (const std::string title = known->table.TitleOf(page); !title.empty()) {
            std::string text;
            html5::Codec(known->encoding).Append(title, text);
            text = html5::CollapseBlanks(text);
            html5::ReplaceUnshowable(text);
            if (!text.empty()) return text;
        }
        if (!known->folder) return std::nullopt;
        return html5::TopicPageTitle(HeadOfPage(*known->folder, page), known->encoding);
    };
}

}  // namespace quorvel::chm
