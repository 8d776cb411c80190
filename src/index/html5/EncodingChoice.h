// The one rule for the encoding that the web pages (the keyword page and the contents page) read text
// in that is not UTF-8: the encoding given (--encoding); else UTF-8 when every byte reads as UTF-8; else
// the charset the file declares; else the code page of the compiled help file it came from; else what
// its text suggests; else windows-1252. All but a given, declared or compiled file's encoding are told
// as a warning.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "index/html5/EncodingGuess.h"
#include "index/html5/TextDecoding.h"
#include "index/page/Warnings.h"

namespace quorvel::html5 {

struct EncodingEvidence {
    std::optional<std::string> given;
    bool utf8 = false;
    std::optional<std::string> declared;
    std::optional<std::string> helpEncoding;  // the code page of the compiled help file's language
    EncodingGuess *guess = nullptr;           // fed the file's text; none guesses nothing
};

struct EncodingChoice {
    std::unique_ptr<Codec> codec;
    std::string said;                // for --verbose
    std::string warning;             // told always: the encoding was guessed or assumed
    bool declaredOrGuessed = false;  // the encoding says something of the language
};

// Throws UnknownEncodingError for a given encoding the C library does not know; warns of a declared
// one it does not know.
EncodingChoice ChooseEncoding(const EncodingEvidence &evidence, WarningSink *warnings);

}  // namespace quorvel::html5
