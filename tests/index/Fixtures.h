// Small helpers for writing index fixtures as readable byte strings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "index/source/IndexSource.h"

namespace quorvel::test {

// The index handed over in two pieces, cut at cut: a tag or a value may be split between them.
inline FunctionSource CutAt(std::string_view index, std::size_t cut) {
    return FunctionSource([index, cut](const ChunkConsumer &consume) {
        consume(index.substr(0, cut)) && consume(index.substr(cut));
    });
}

// Joins lines, ending each with CR LF.
inline std::string CrLf(std::initializer_list<std::string_view> lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes.append(line);
        bytes.append("\r\n");
    }
    return bytes;
}

// The usual seven-line header that the reader passes over.
inline std::string ClassicHeader() {
    return CrLf({R"(<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML//EN">)", "<HTML>", "<HEAD>",
                 R"(<meta name="GENERATOR" content="Microsoft&reg; HTML Help Workshop 4.1">)",
                 "<!-- Sitemap 1.0 -->", "</HEAD><BODY>", "<UL>"});
}

inline std::string Name(std::string_view value) {
    return R"(<param name="Name" value=")" + std::string(value) + "\">";
}
inline std::string Local(std::string_view value) {
    return R"(<param name="Local" value=")" + std::string(value) + "\">";
}

}  // namespace quorvel::test
