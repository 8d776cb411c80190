// Paths of the compiled fixtures, for the compiled-help tests; scratch folders and file bytes come with them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChmBuilder.h"
#include "TempFolder.h"
#include "index/chm/CompiledHelp.h"

namespace quorvel::test {

inline std::string ChmFixture(const std::string &name) {
    return std::string(QUORVEL_CHM_FIXTURES) + "/" + name;
}

// The compiled fixture repacked with every stored file but the one named, whose bytes are replaced
// when given.
inline std::string Repacked(const std::string &fixture, std::string_view name,
                            std::optional<std::string> replacement = std::nullopt) {
    const std::string bytes = ReadBytes(ChmFixture(fixture));
    chm::CompiledHelp help(bytes, fixture);
    std::vector<ChmEntry> entries;
    for (const chm::CompiledHelpEntry &entry : help.Entries()) {
        if (entry.name.ends_with('/')) continue;
        if (entry.name == name) {
            if (replacement) entries.push_back({entry.name, *replacement, {}});
            continue;
        }
        entries.push_back({entry.name, help.ExtractBytes(entry), {}});
    }
    return BuildChm(entries);
}

}  // namespace quorvel::test
