// The entry point for compiled help files, beside Convert.h: opening whatever file the user names as an
// index (a compiled help file, known by its first bytes, gives the keyword index inside it; any other
// file is read as an index itself), and writing out a compiled file's topics.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "index/files/ByteSink.h"
#include "index/page/Warnings.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// compiledIndex picks one of several indexes inside a compiled help file. Throws IndexReadError.
std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex = std::nullopt);

// Standard input as an index: a compiled help file, known by its first bytes as on disk, gives the
// keyword index inside it; anything else is read as an index itself. Throws IndexReadError naming "-".
std::unique_ptr<IndexSource> OpenStandardInput(std::istream &in, const std::optional<std::string> &indexName);

// The code page of the compiled help file a source from OpenIndex or OpenStandardInput comes from, for
// its text that is neither UTF-8 nor declared (ConvertOptions::helpEncoding); nothing for other files.
std::optional<std::string> HelpEncodingOf(const IndexSource &source);

// A contents page: a table of contents (.hhc) given as a file, on standard input, or inside a compiled
// help file, written as a nested tree.
struct ContentsRequest {
    std::string index;                     // as given; "-" for standard input
    std::optional<std::string> entryName;  // the .hhc to read from a compiled file
    bool html5 = false;
    std::string title;
    std::optional<std::string> encoding;
};

// Asked for outright, or index named like a table of contents (.hhc, in any case).
bool WantsContents(bool asked, const std::string &index);

// Throws as the keyword page's conversion does.
void ConvertContentsOf(const ContentsRequest &request, std::istream &in, ByteSink &out,
                       WarningSink *warnings);

// Whether the regular file at path starts with the signature of a compiled help file. Throws
// IndexReadError as the index readers do when it cannot be read, so a missing file is reported as such.
bool IsCompiledHelpFile(const std::string &path);

// Writes every file of the compiled help file at path into folder, keeping its sub-folders (see
// WriteTopics). The index choice (compiledIndex, as for OpenIndex) is checked first, so that a file
// whose index cannot be read writes nothing. Neither the compiled file itself nor page (the page about
// to be written) is ever replaced, whatever replace says. Throws IndexReadError and TopicWriteError.
void WriteCompiledHelpTopics(const std::string &path, const std::optional<std::string> &compiledIndex,
                             const std::string &folder, bool replace,
                             const std::optional<std::string> &page = std::nullopt);

}  // namespace quorvel::chm
