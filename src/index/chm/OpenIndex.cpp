/*
 * Decides how a path is read as an index and starts the writing of a compiled file's topics.
 * OpenIndex tries an inherited pipe, then a compiled help file, then a plain file; compiledIndex
 * matters only for the second.
 */
#include "index/chm/OpenIndex.h"

#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/TopicFolder.h"

namespace quorvel::chm {

std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex) {
    // A pipe is read as an index, as standard input is; a compiled file needs a file to seek in.
    if (const int pipe = OpenInheritedPipe(path); pipe >= 0)
        return std::make_unique<StreamSource>(pipe, path);
    if (IsCompiledHelpFile(path)) return std::make_unique<CompiledIndex>(path, compiledIndex);
    return std::make_unique<FileSource>(path);
}

void WriteCompiledHelpTopics(const std::string &path, const std::optional<std::string> &compiledIndex,
                             const std::string &folder, bool replace,
                             const std::optional<std::string> &page) {
    CompiledHelp help(path);
    // Called only for its exception: an index choice that fails must stop the work before
    // WriteTopics touches the folder.
    ChooseKeywordSource(help, compiledIndex);
    // The two lists run in step: each reason belongs to the path at the same position in keep, so
    // add to both together.
    std::vector<std::string> keep{path},
        reasons{"would replace the compiled help file being read; nothing written"};
    if (page) {
        keep.push_back(*page);
        reasons.push_back(
            "is a file of the help; the page may not replace it (choose another -o); nothing written");
    }
    WriteTopics(help, folder, replace, keep, reasons);
}

}  // namespace quorvel::chm
