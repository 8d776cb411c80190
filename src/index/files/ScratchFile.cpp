#include "index/files/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "index/files/OutputFile.h"
#include "index/files/SignalsHeld.h"

namespace quorvel {

int OpenScratchFile() {
    const char *tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;

    std::string pattern = folder + "/.quorvel-XXXXXX";
    {
        SignalsHeld held;  // named only for the moment between these two calls
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) throw OutputFileError(folder, std::strerror(errno));
    return fd;
}

}  // namespace quorvel
