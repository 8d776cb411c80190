/*
 * Turns a table of contents into a page, whether it comes from standard input, a plain file or a
 * compiled help file. Plain contents are converted straight away with the request's options; for a
 * compiled file the help is opened first and adds its text encoding and, for HTML5, its language,
 * topic titles and own title.
 */
#include <memory>

#include "index/chm/CodePage.h"
#include "index/chm/CompiledContents.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/OpenIndex.h"
#include "index/chm/StandardInput.h"
#include "index/contents/ContentsPage.h"
#include "index/source/IndexSource.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

bool WantsContents(bool asked, const std::string &index) {
    constexpr std::string_view kExtension = ".hhc";
    if (asked) return true;
    // Keeps the subtraction below from wrapping on short names; "-" stops here, while "Help.HHC"
    // goes on and matches.
    if (index.size() < kExtension.size()) return false;
    return EqualsIgnoringAsciiCase(std::string_view(index).substr(index.size() - kExtension.size()),
                                   kExtension);
}

void ConvertContentsOf(const ContentsRequest &request, std::istream &in, ByteSink &out,
                       WarningSink *warnings) {
    contents::ContentsOptions options;
    options.html5 = request.html5;
    options.title = request.title;
    options.indexPath = request.index;
    options.encoding = request.encoding;
    options.language = request.language;
    // Declared ahead of help and so destroyed after it, which keeps the bytes in place for as long
    // as help may read them.
    std::string bytes;  // a compiled file from standard input
    std::unique_ptr<CompiledHelp> help;
    if (request.index == kStandardInputName) {
        StandardInputRead read = ReadStandardInput(in);
        if (read.stream) return contents::ConvertContents(*read.stream, options, out, warnings);
        bytes = std::move(read.compiled);
        help = std::make_unique<CompiledHelp>(bytes, request.index);
    } else if (IsCompiledHelpFile(request.index)) {
        help = std::make_unique<CompiledHelp>(request.index);
    } else {
        return contents::ConvertContents(FileSource(request.index), options, out, warnings);
    }
    const CompiledContents source(*help, request.entryName);
    options.helpEncoding = HelpTextEncoding(*help);
    // Declared outside the branch so that the text lasts through the conversion, even if
    // options.title only refers to it. It is filled only when the request gives no title.
    std::string ownTitle;
    if (request.html5) {
        options.helpLanguage = HelpLanguage(*help);
        options.topicTitles = CompiledTopicTitles(source, request.index, std::nullopt);
        if (options.title.empty()) ownTitle = HelpTitle(*help).value_or(std::string());
        if (!ownTitle.empty()) options.title = ownTitle;
    }
    contents::ConvertContents(source, options, out, warnings);
}

}  // namespace quorvel::chm
