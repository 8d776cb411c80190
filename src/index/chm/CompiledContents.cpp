#include "index/chm/CompiledContents.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "index/chm/CodePage.h"
#include "index/chm/SystemRecord.h"
#include "index/files/OutputFile.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"
#include "index/text/Ascii.h"

namespace quorvel::chm {

namespace {

bool IsContentsFile(const CompiledHelpEntry &entry) {
    constexpr std::string_view kExtension = ".hhc";
    if (IsInternalEntry(entry.name) || entry.name.size() < kExtension.size()) return false;
    const std::string_view tail = std::string_view(entry.name).substr(entry.name.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (AsciiLower(tail[i]) != kExtension[i]) return false;
    }
    return true;
}

}  // namespace

const CompiledHelpEntry &ChooseContents(CompiledHelp &help, std::optional<std::string_view> wanted) {
    std::vector<const CompiledHelpEntry *> files;
    for (const CompiledHelpEntry &entry : help.Entries()) {
        if (IsContentsFile(entry)) files.push_back(&entry);
    }
    std::string listing;
    for (const CompiledHelpEntry *entry : files) {
        if (!listing.empty()) listing += ", ";
        listing += ShownName(entry->name);
    }
    const std::string inside =
        files.empty() ? " and holds no table of contents (.hhc)" : " (contents inside: " + listing + ")";
    if (wanted) {
        if (const CompiledHelpEntry *entry = help.Find(*wanted)) return *entry;
        help.Fail("has no entry '" + ShownName(*wanted) + "'" + inside);
    }
    if (const std::optional<std::string> named = SystemText(help, kContentsFileCode, true)) {
        if (const CompiledHelpEntry *entry = help.Find(*named)) return *entry;
        if (files.size() != 1)
            help.Fail("its table of contents '" + ShownName(*named) + "' is missing" + inside);
    }
    if (files.size() == 1) return *files.front();
    if (files.empty()) help.Fail("holds no table of contents (.hhc)");
    help.Fail("holds several tables of contents and names none: " + listing);
}

CompiledContents::CompiledContents(const std::string &path, std::optional<std::string_view> wanted,
                                   const CompiledHelpLimits &limits)
    : path_(path) {
    CompiledHelp help(path, limits);
    const CompiledHelpEntry &entry = ChooseContents(help, wanted);
    codePage_ = CodePageOfLcid(SystemLcid(help).value_or(0));
    try {
        fd_ = OpenScratchFile();
    } catch (const std::exception &error) {
        throw IndexReadError(path_, std::string("cannot unpack its contents: ") + error.what());
    }
    try {
        help.Extract(entry, [this](std::string_view chunk) {
            if (const int error = WriteAll(fd_, chunk))
                throw IndexReadError(path_,
                                     std::string("cannot unpack its contents: ") + std::strerror(error));
            return true;
        });
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

CompiledContents::~CompiledContents() {
    if (fd_ >= 0) ::close(fd_);
}

void CompiledContents::Read(const ChunkConsumer &consume) const {
    ReadDescriptorChunks(fd_, path_, consume);
}

}  // namespace quorvel::chm
