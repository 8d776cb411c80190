// Unpacking the files of a compiled help file into a folder, keeping its sub-folders, so the links of
// its index page lead to them. Entry names are untrusted: none may lead outside the folder, and no
// symbolic link met on the way is followed.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "index/chm/CompiledHelp.h"

namespace quorvel::chm {

// A file below the folder could not be written. what() is "PATH: reason".
class TopicWriteError : public std::runtime_error {
public:
    TopicWriteError(const std::string &path, const std::string &reason)
        : std::runtime_error(path + ": " + reason) {}
};

// The folders and file name an entry is written to, or nothing when the name could lead elsewhere:
// a "." or ".." step, an empty step (so no absolute name), a backslash or a control character.
std::optional<std::vector<std::string>> TopicPath(std::string_view entryName);

// A file to write below the folder: an entry of the help (under its own name or another), or bytes.
struct PlannedFile {
    std::vector<std::string> steps;  // the folders and the file's name
    const CompiledHelpEntry *entry = nullptr;
    std::string bytes;  // when there is no entry
};

// Each entry's bytes, in pieces, as the plan reads them.
using EntryReader = std::function<void(const CompiledHelpEntry &entry, std::string_view piece)>;

// Every entry that is not internal, to be written under its own name. Throws IndexReadError, saying
// nothing is written, for a name that could lead elsewhere, two entries under one name (or a file
// that another's name takes as a folder), sizes past the limits, and data that cannot be unpacked: every
// entry is unpacked once here (each handed to read, when given), so a damaged file stops before the
// first is written.
std::vector<PlannedFile> PlanTopics(CompiledHelp &help, const EntryReader &read = {});

// Writes the planned files into folder, made when missing. Every name, and what each would replace, is
// checked before anything is written. An existing file is replaced only when replace is set, and only
// a regular file; no file is replaced that is one of keep, whatever replace says: the matching
// keepReasons entry says why. Each file is written under a hidden name and takes its own only when
// whole. Throws IndexReadError for the compiled file's faults, TopicWriteError for the folder's.
void WriteFiles(CompiledHelp &help, const std::string &folder, std::vector<PlannedFile> plan, bool replace,
                const std::vector<std::string> &keep = {}, const std::vector<std::string> &keepReasons = {});

// Writes every entry that is not internal into folder, made when missing. Every name and size, and
// what each would replace, is checked before anything is written. An existing file is replaced only
// when replace is set, and only a regular file; no file is replaced that is one of keep (the compiled
// file being read, the page being written), whatever replace says: the matching keepReasons entry says
// why. Each file is written under a hidden name and takes its own only when whole. Throws
// IndexReadError for the compiled file's faults, TopicWriteError for the folder's. Returns how many
// files were written.
std::size_t WriteTopics(CompiledHelp &help, const std::string &folder, bool replace,
                        const std::vector<std::string> &keep = {},
                        const std::vector<std::string> &keepReasons = {});

}  // namespace quorvel::chm
