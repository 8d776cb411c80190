// Writing the page to the output file. The new content replaces the old file only once it is written
// whole, so a failed save never leaves a damaged or emptied file behind.
#pragma once

#include <QString>
#include <string_view>

namespace quorvel {

// Whether Save should ask before replacing: a file, or a link to one, is there. A folder is not.
bool OutputFileExists(const QString &path);

// Writes bytes to the file at path as typed, through a symbolic link to its target, keeping an
// existing file's permissions. Throws std::runtime_error "Cannot create file PATH" when the file
// cannot be created, or "Stream write error" when writing fails partway.
void WritePageFile(const QString &path, std::string_view bytes);

}  // namespace quorvel
