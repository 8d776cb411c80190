#include <memory>

#include "index/chm/CodePage.h"
#include "index/chm/CompiledContents.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/OpenIndex.h"
#include "index/contents/ContentsPage.h"
#include "index/source/IndexSource.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

bool WantsContents(bool asked, const std::string &index) {
    constexpr std::string_view kExtension = ".hhc";
    if (asked) return true;
    if (index.size() < kExtension.size()) return false;
    return EqualsIgnoringAsciiCase(std::string_view(index).substr(index.size() - kExtension.size()),
                                   kExtension);
}

void ConvertContentsOf(const ContentsRequest &request, std::istream &in, ByteSink &out,
                       WarningSink *warnings) {
    contents::ContentsOptions options{request.html5, request.title, request.index, request.encoding};
    std::unique_ptr<IndexSource> source;
    if (request.index == "-") {
        source = std::make_unique<StreamSource>(in, request.index);
    } else if (IsCompiledHelpFile(request.index)) {
        auto compiled = std::make_unique<CompiledContents>(request.index, request.entryName);
        // Text that is not UTF-8 is in the code page of the help's language.
        if (!options.encoding) options.encoding = CodePageEncoding(compiled->CodePage());
        source = std::move(compiled);
    } else {
        source = std::make_unique<FileSource>(request.index);
    }
    contents::ConvertContents(*source, options, out, warnings);
}

}  // namespace quorvel::chm
