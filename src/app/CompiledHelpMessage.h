// What the window says when a compiled help file cannot give a page: the real cause (no keyword index
// inside, several and which, a damaged file) rather than the message for a file in use, which is
// kept for files that cannot be opened or read at all.
#pragma once

#include <QString>
#include <optional>

#include "index/source/IndexSource.h"

namespace quorvel {

// The message for error met reading path as typed, when path is a compiled help file; else nothing.
std::optional<QString> CompiledHelpMessage(const QString &path, const IndexReadError &error);

}  // namespace quorvel
