// Writing a whole buffer to a descriptor, and the one loop that retries a system call a signal
// interrupted before it did anything.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string_view>

namespace quorvel {

// Calls call again for as long as it fails with EINTR; returns what the last call returned.
template <class Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

// Writes every byte of bytes to fd; returns 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);

// The same from offset on, leaving the file position as it is.
int WriteAllAt(int fd, std::string_view bytes, off_t offset);

}  // namespace quorvel
