/*
 * Both loops cut what each call wrote off the front of the view, so a short write goes on with the
 * rest.
 */
#include "index/files/WriteAll.h"

#include <unistd.h>

namespace quorvel {

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (done < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t done =
            RetryOnInterrupt([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
        if (done < 0) return errno;
        // After 4 of 10 bytes at offset 100, the next call writes 6 at 104.
        offset += done;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return 0;
}

}  // namespace quorvel
