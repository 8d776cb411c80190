// The help's default window (#WINDOWS) choosing its contents and keyword index: read as the help viewer
// reads it, and records that do not add up choose nothing rather than reading past their streams.
#include <gtest/gtest.h>

#include "ChmBuilder.h"
#include "index/chm/CompiledContents.h"
#include "index/chm/CompiledHelp.h"
#include "index/chm/CompiledIndex.h"

namespace quorvel::chm {
namespace {

// #STRINGS: a NUL first, as compilers write it, then the names at the offsets the windows use.
const std::string kStrings = std::string("\0main\0b.hhc\0b.hhk\0", 18);
constexpr std::uint32_t kMain = 1, kContents = 6, kIndex = 12;

struct Window {
    std::uint32_t name = kMain, contents = kContents, index = kIndex;
};

// #WINDOWS: a count, the size of a record, the records.
std::string Windows(const std::vector<Window> &windows, std::uint32_t size = 0xC4,
                    std::optional<std::uint32_t> count = std::nullopt) {
    std::string bytes;
    test::PutLe(bytes, count.value_or(static_cast<std::uint32_t>(windows.size())), 4);
    test::PutLe(bytes, size, 4);
    for (const Window &window : windows) {
        std::string record(size, '\0');
        const auto put = [&record](std::size_t at, std::uint32_t value) {
            if (at + 4 > record.size()) return;
            for (int i = 0; i < 4; ++i) record[at + i] = static_cast<char>(value >> (8 * i));
        };
        put(0, size);
        put(0x08, window.name);
        put(0x60, window.contents);
        put(0x64, window.index);
        bytes += record;
    }
    return bytes;
}

// #SYSTEM naming the default window, and a.hhc / a.hhk as the options' contents and index.
std::string System(std::string_view window) {
    std::string record;
    test::PutLe(record, 3, 4);
    for (const auto &[code, text] :
         {std::pair<int, std::string_view>{0, "a.hhc"}, {1, "a.hhk"}, {5, window}}) {
        if (text.empty()) continue;
        test::PutLe(record, code, 2);
        test::PutLe(record, text.size() + 1, 2);
        record.append(text).push_back('\0');
    }
    return record;
}

struct WindowCase {
    const char *name;
    std::string system;
    std::string windows;
    std::string contents;  // the entry chosen
    std::string index;
};
void PrintTo(const WindowCase &c, std::ostream *out) {
    *out << c.name;
}

class DefaultWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(DefaultWindow, ChoosesWhatTheHelpViewerShows) {
    const WindowCase &c = GetParam();
    const std::string sitemap =
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"x\"></OBJECT></UL>";
    const std::string bytes = test::BuildChm({{"/#SYSTEM", c.system, {}},
                                              {"/#WINDOWS", c.windows, {}},
                                              {"/#STRINGS", kStrings, {}},
                                              {"/a.hhc", sitemap, {}},
                                              {"/b.hhc", sitemap, {}},
                                              {"/a.hhk", sitemap, {}},
                                              {"/b.hhk", sitemap, {}}});
    CompiledHelp help(bytes, "book.chm");
    EXPECT_EQ(ChooseContents(help, std::nullopt).name, c.contents);
    EXPECT_EQ(ChooseIndex(help, std::nullopt).name, c.index);
    EXPECT_EQ(ChooseContents(help, "a.hhc").name, "/a.hhc");  // named outright, over any window
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultWindow,
    testing::Values(
        WindowCase{"the_default_window", System("main"), Windows({{}}), "/b.hhc", "/b.hhk"},
        WindowCase{"named_in_another_case", System("MAIN"), Windows({{9, 0, 0}, {}}), "/b.hhc", "/b.hhk"},
        WindowCase{"a_larger_record", System("main"), Windows({{}}, 0x188), "/b.hhc", "/b.hhk"},
        WindowCase{"no_default_window", System(""), Windows({{}}), "/a.hhc", "/a.hhk"},
        WindowCase{"another_window", System("other"), Windows({{}}), "/a.hhc", "/a.hhk"},
        WindowCase{"fields_left_empty", System("main"), Windows({{kMain, 0, 0}}), "/a.hhc", "/a.hhk"},
        WindowCase{"offsets_past_the_strings", System("main"), Windows({{kMain, 900, 1u << 31}}), "/a.hhc",
                   "/a.hhk"},
        WindowCase{"records_too_small_for_the_fields", System("main"), Windows({{}}, 0x60), "/a.hhc",
                   "/a.hhk"},
        WindowCase{"a_count_past_the_records", System("main"), Windows({{9, 0, 0}}, 0xC4, 1000), "/a.hhc",
                   "/a.hhk"},
        WindowCase{"names_a_file_not_stored", System("main"), Windows({{kMain, 2, 3}}), "/a.hhc", "/a.hhk"}),
    [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel::chm
