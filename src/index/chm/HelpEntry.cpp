/*
 * Picks the entry of one kind that a compiled help file uses, and holds unpacked text in a scratch
 * file. ChooseEntry gathers the stored entries whose extension fits, then tries the caller's name,
 * the default window's, the system record's and last a sole stored entry, with a listing built up
 * front for its messages. ScratchText owns one descriptor from construction to destruction: text
 * is written, may be cleared or swapped with another's, and is read back through a consumer.
 */
#include "index/chm/HelpEntry.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "index/chm/HelpWindows.h"
#include "index/chm/SystemRecord.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

// The closing false makes ChooseEntry fail when the named .hhk is missing, even if exactly one
// other is stored.
const EntryKind kKeywordIndexKind{
    ".hhk", kWindowIndexField, kIndexFileCode, "keyword index", "keyword indexes", "keyword indexes inside",
    false};
// A contents file the record names but the compiler did not store is taken to be the one stored.
const EntryKind kContentsKind{".hhc",
                              kWindowContentsField,
                              kContentsFileCode,
                              "table of contents",
                              "tables of contents",
                              "contents inside",
                              true};

bool IsEntryOfKind(const CompiledHelpEntry &entry, const EntryKind &kind) {
    // The length test comes first because the subtraction below would wrap for a name shorter than
    // the extension.
    if (IsInternalEntry(entry.name) || entry.name.size() < kind.extension.size()) return false;
    return EqualsIgnoringAsciiCase(
        std::string_view(entry.name).substr(entry.name.size() - kind.extension.size()), kind.extension);
}

const CompiledHelpEntry &ChooseEntry(CompiledHelp &help, std::optional<std::string_view> wanted,
                                     const EntryKind &kind) {
    std::vector<const CompiledHelpEntry *> found;
    for (const CompiledHelpEntry &entry : help.Entries()) {
        if (IsEntryOfKind(entry, kind)) found.push_back(&entry);
    }
    std::string listing;
    for (const CompiledHelpEntry *entry : found) {
        if (!listing.empty()) listing += ", ";
        listing += ShownName(entry->name);
    }
    const std::string none = "holds no " + std::string(kind.noun) + " (" + std::string(kind.extension) + ")";
    const std::string inside =
        found.empty() ? " and " + none : " (" + std::string(kind.inside) + ": " + listing + ")";

    if (wanted) {
        if (const CompiledHelpEntry *entry = help.Find(*wanted)) return *entry;
        help.Fail("has no entry '" + ShownName(*wanted) + "'" + inside);
    }
    // The default window's choice, else the system record's: the first of them stored.
    std::optional<std::string> missing;
    // Both names are looked up before the loop starts. missing keeps the first one not stored, so
    // a message names the window's choice ahead of the record's.
    for (std::optional<std::string> named :
         {DefaultWindowName(help, kind.windowField), SystemText(help, kind.systemCode, true)}) {
        if (!named) continue;
        if (const CompiledHelpEntry *entry = help.Find(*named)) return *entry;
        if (!missing) missing = std::move(named);
    }
    // If the record names a.hhc and only b.hhc is stored, a contents lookup passes this test and
    // returns b.hhc below; with two stored, or none, it fails here.
    if (missing && (!kind.onlyStandsInForNamed || found.size() != 1))
        help.Fail("its " + std::string(kind.noun) + " '" + ShownName(*missing) + "' is missing" + inside);
    if (found.size() == 1) return *found.front();
    if (found.empty()) help.Fail(none);
    help.Fail("holds several " + std::string(kind.plural) + " and names none: " + listing);
}

ScratchText::ScratchText(std::string path, std::string_view what) : path_(std::move(path)), what_(what) {
    try {
        fd_ = OpenScratchFile();
    } catch (const std::exception &error) {
        Fail(error.what());
    }
}

ScratchText::~ScratchText() {
    if (fd_ >= 0) ::close(fd_);
}

void ScratchText::Write(std::string_view bytes) {
    if (const int error = WriteAll(fd_, bytes)) Fail(std::strerror(error));
}

void ScratchText::Clear() {
    // Truncating leaves the file position where it was, so without the seek the next Write would
    // leave a gap of zero bytes at the front.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) Fail(std::strerror(errno));
}

void ScratchText::Read(const ChunkConsumer &consume) const {
    ReadDescriptorChunks(fd_, path_, consume);
}

void ScratchText::Swap(ScratchText &other) noexcept {
    // Only the descriptors change places; each object keeps its own path and wording for messages.
    std::swap(fd_, other.fd_);
}

void ScratchText::Fail(const std::string &reason) const {
    throw IndexReadError(path_, "cannot unpack its " + what_ + ": " + reason);
}

}  // namespace quorvel::chm
