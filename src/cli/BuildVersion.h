// The version this build reports: the project's version, with the commit it was built from when the
// sources were a git checkout. Computed at build time (cmake/BuildVersion.cmake).
#pragma once

#include <string_view>

namespace quorvel::cli {

std::string_view BuildVersion();

}  // namespace quorvel::cli
