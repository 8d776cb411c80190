// Where page bytes go: a file, standard output, or a string held in memory.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

}  // namespace quorvel
