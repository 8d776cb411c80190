// libFuzzer target for compiled help files: any bytes must either fail with IndexReadError or give
// entries no larger than the limits, names that TopicPath lets through only when they stay inside the
// folder, and an index that converts; the references a site follows in each page resolve to names
// that stay below the help's root; never a crash or a hang (ASan and UBSan watch the rest). libmspack
// itself is the system's build, so the fuzzer steers by this program's code only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "index/Convert.h"
#include "index/chm/CompiledIndex.h"
#include "index/chm/Site.h"
#include "index/chm/TopicFolder.h"

namespace {

using namespace quorvel;

void Check(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_chm: %s\n", what);
    std::abort();
}

// Small limits keep each run quick: the checks are the same whatever the numbers.
chm::CompiledHelpLimits Limits() {
    chm::CompiledHelpLimits limits;
    limits.entryBytes = 1 * chm::kMiB;
    limits.totalBytes = 4 * chm::kMiB;
    limits.memoryBytes = 16 * chm::kMiB;
    return limits;
}

void CheckTopicPath(std::string_view name) {
    const auto steps = chm::TopicPath(name);
    if (!steps) return;
    Check(!steps->empty(), "empty topic path");
    for (const std::string &step : *steps) {
        Check(!step.empty() && step != "." && step != "..", "topic path leaves the folder");
        Check(step.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos, "separator in a step");
    }
}

// A name a reference resolves to: steps below the root, never a step up or an empty one.
void CheckReferencedName(std::string_view name) {
    Check(!name.empty(), "empty referenced name");
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view step =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        Check(!step.empty() && step != "." && step != "..", "referenced name leaves the root");
        if (slash == std::string_view::npos) return;
        start = slash + 1;
    }
}

std::string ExtractChecked(chm::CompiledHelp &help, const chm::CompiledHelpEntry &entry) {
    const std::string bytes = help.ExtractBytes(entry);
    Check(bytes.size() == entry.length, "entry size differs from its directory");
    Check(bytes.size() <= help.Limits().entryBytes, "entry past the limit");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    try {
        chm::CompiledHelp help(bytes, "fuzz.chm", Limits());
        for (const chm::CompiledHelpEntry &entry : help.Entries()) CheckTopicPath(entry.name);
        try {
            const std::string index = ExtractChecked(help, chm::ChooseIndex(help, std::nullopt));
            ConvertSitemapBytes(index, "Index", "fuzz.chm");
        } catch (const IndexReadError &) {
        }
        // A few entries more, in directory order, to drive the decompressor back and forth.
        std::size_t tried = 0;
        for (const chm::CompiledHelpEntry &entry : help.Entries()) {
            if (++tried > 8) break;
            try {
                const std::string page = ExtractChecked(help, entry);
                for (const std::string &reference : chm::PageReferences(page)) {
                    if (const std::optional<std::string> name = chm::ReferencedName(entry.name, reference))
                        CheckReferencedName(*name);
                }
            } catch (const IndexReadError &) {
            }
        }
    } catch (const IndexReadError &) {
    }
    return 0;
}
