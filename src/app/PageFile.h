// Writing the page to the output file. The new content replaces the old file only once it is written
// whole, so a failed save never leaves a damaged or emptied file behind.
#pragma once

#include <QString>
#include <string_view>

namespace quorvel {

// Whether Save should ask before replacing: a regular file, or a link to one, is there. A folder,
// device or FIFO is not a file to replace; saving to one fails without the question.
bool OutputFileExists(const QString &path);

// Writes bytes to the regular file at path as typed, through symbolic links as the system follows
// them, keeping an existing file's owner where allowed and its permissions. Throws std::runtime_error
// "Cannot create file PATH" when the file cannot be created, or "Stream write error" when writing
// fails partway.
void WritePageFile(const QString &path, std::string_view bytes);

}  // namespace quorvel
