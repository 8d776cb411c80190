/*
 * Finds the name of the file that the help's default window shows. DefaultWindowName takes the
 * window's name from the system record, searches #WINDOWS for the record whose name field leads to
 * the same text in #STRINGS, and then follows the requested field of that record into #STRINGS as
 * well.
 */
#include "index/chm/HelpWindows.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/chm/SystemRecord.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

constexpr std::string_view kWindowsEntry = "/#WINDOWS", kStringsEntry = "/#STRINGS";
constexpr std::uint64_t kMostWindowBytes = 4 * kMiB;   // a few hundred bytes a window
constexpr std::uint64_t kMostStringBytes = 64 * kMiB;  // as the topic table's titles take
constexpr std::size_t kWindowNameField = 0x08;

std::uint32_t DoubleWord(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Lowest byte first: the bytes 64 00 00 00 (hex) give 100. The caller must make sure that four
    // bytes follow at.
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string Unpacked(CompiledHelp &help, std::string_view name, std::uint64_t most) {
    const CompiledHelpEntry *entry = help.Find(name);
    if (entry == nullptr) return {};
    // The stated length is checked before extraction, so an oversized entry is refused without
    // being unpacked.
    if (entry->length > most)
        help.Fail("damaged compiled help file ('" + ShownName(name) + "' is too large)");
    return help.ExtractBytes(*entry);
}

// The NUL-ended text at offset in strings; empty past its end.
std::string_view StringAt(std::string_view strings, std::uint32_t offset) {
    // Offset 0 counts as no name. The strlen below relies on strings viewing a whole std::string,
    // whose data ends in a NUL.
    if (offset == 0 || offset >= strings.size()) return {};
    const std::string_view rest = strings.substr(offset);
    return rest.substr(0, std::min(rest.size(), std::strlen(rest.data())));
}

}  // namespace

std::optional<std::string> DefaultWindowName(CompiledHelp &help, std::size_t field) {
    const std::optional<std::string> window = SystemText(help, kDefaultWindowCode, false);
    if (!window) return std::nullopt;
    const std::string windows = Unpacked(help, kWindowsEntry, kMostWindowBytes);
    if (windows.size() < 8) return std::nullopt;
    const std::uint32_t count = DoubleWord(windows, 0), size = DoubleWord(windows, 4);
    // For field 0x60 a record needs at least 100 bytes, which also covers the name at 0x08 and
    // keeps the loop's step above zero.
    if (size < field + 4) return std::nullopt;
    const std::string strings = Unpacked(help, kStringsEntry, kMostStringBytes);
    const std::string wanted = AsciiLowered(*window);
    // With size 200 the records start at 8, 208 and 408; a count larger than the data holds stops
    // at the last whole record.
    for (std::uint64_t i = 0, at = 8; i < count && at + size <= windows.size(); ++i, at += size) {
        if (!EqualsIgnoringAsciiCase(StringAt(strings, DoubleWord(windows, at + kWindowNameField)), wanted))
            continue;
        std::string name(StringAt(strings, DoubleWord(windows, at + field)));
        for (char &c : name) c = c == '\\' ? '/' : c;  // written on Windows, where either separates folders
        if (name.empty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

}  // namespace quorvel::chm
