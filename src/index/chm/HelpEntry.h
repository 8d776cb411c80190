// What the compiled help file's keyword index and its table of contents have in common: each is found
// as the help viewer finds it (named, else the one the default window shows, else the one the system
// record names, else the only one of its kind), and unpacked once into an unnamed scratch file that the
// readers read as often as they need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "index/chm/CompiledHelp.h"
#include "index/source/IndexSource.h"

namespace quorvel::chm {

// A kind of entry the help viewer looks for.
struct EntryKind {
    std::string_view extension;  // ".hhk", in any case
    std::size_t windowField;     // where the default window names the one it shows (HelpWindows.h)
    std::uint16_t systemCode;    // the system record that names the one in use otherwise
    std::string_view noun;       // "keyword index"
    std::string_view plural;     // "keyword indexes"
    std::string_view inside;     // "keyword indexes inside", for the listing in messages
    // Whether the only entry of the kind stands in for a named one that is missing.
    bool onlyStandsInForNamed = false;
};

extern const EntryKind kKeywordIndexKind;
extern const EntryKind kContentsKind;

bool IsEntryOfKind(const CompiledHelpEntry &entry, const EntryKind &kind);

// wanted when given; else the one the default window shows; else the one the system record names;
// else the only one inside. Throws
// IndexReadError naming the file, listing the entries of the kind when the choice is not clear.
const CompiledHelpEntry &ChooseEntry(CompiledHelp &help, std::optional<std::string_view> wanted,
                                     const EntryKind &kind);

// An entry's text in an unnamed scratch file. Throws IndexReadError naming path, "cannot unpack its
// WHAT", when the scratch file fails.
class ScratchText {
public:
    ScratchText(std::string path, std::string_view what);
    ~ScratchText();
    ScratchText(const ScratchText &) = delete;
    ScratchText &operator=(const ScratchText &) = delete;

    void Write(std::string_view bytes);
    void Clear();
    void Read(const ChunkConsumer &consume) const;
    void Swap(ScratchText &other) noexcept;

private:
    [[noreturn]] void Fail(const std::string &reason) const;

    std::string path_;
    std::string what_;
    int fd_ = -1;
};

}  // namespace quorvel::chm
