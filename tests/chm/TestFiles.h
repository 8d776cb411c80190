// Paths of the compiled fixtures, for the compiled-help tests; scratch folders and file bytes come with them.
#pragma once

#include <string>

#include "TempFolder.h"

namespace quorvel::test {

inline std::string ChmFixture(const std::string &name) {
    return std::string(QUORVEL_CHM_FIXTURES) + "/" + name;
}

}  // namespace quorvel::test
