// The entry point for compiled help files, beside Convert.h: opening whatever file the user names as an
// index (a compiled help file, known by its first bytes, gives the keyword index inside it; any other
// file is read as an index itself), and writing out a compiled file's topics.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "index/source/IndexSource.h"

namespace quorvel::chm {

// compiledIndex picks one of several indexes inside a compiled help file. Throws IndexReadError.
std::unique_ptr<IndexSource> OpenIndex(const std::string &path,
                                       const std::optional<std::string> &compiledIndex = std::nullopt);

// Whether the regular file at path starts with the signature of a compiled help file. Throws
// IndexReadError as the index readers do when it cannot be read, so a missing file is reported as such.
bool IsCompiledHelpFile(const std::string &path);

// Writes every file of the compiled help file at path into folder, keeping its sub-folders (see
// WriteTopics). The index choice (compiledIndex, as for OpenIndex) is checked first, so that a file
// whose index cannot be read writes nothing. Throws IndexReadError and TopicWriteError.
void WriteCompiledHelpTopics(const std::string &path, const std::optional<std::string> &compiledIndex,
                             const std::string &folder, bool replace);

}  // namespace quorvel::chm
