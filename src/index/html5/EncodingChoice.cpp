#include "index/html5/EncodingChoice.h"

#include <string_view>

namespace quorvel::html5 {

namespace {

constexpr std::string_view kFallbackEncoding = "windows-1252";
// Every word about an encoding that was not given says how to give one.
constexpr std::string_view kOtherwise = " (--encoding=NAME reads it otherwise)";
// How much of a declared charset name a warning shows: enough to recognise it, never a screenful.
constexpr std::size_t kShownCharsetName = 40;

// A short Western text often fits a neighbouring code page as well (windows-1250 for "Résumé"); where
// the guess reads the text exactly as the fallback does, the fallback is the likelier, and says so.
bool ReadsAsFallback(const Codec &guessed, std::string_view sample) {
    const Codec fallback(kFallbackEncoding);
    std::string asGuessed, asFallback;
    return guessed.Append(sample, asGuessed) == 0 && fallback.Append(sample, asFallback) == 0 &&
           asGuessed == asFallback;
}

}  // namespace

EncodingChoice ChooseEncoding(const EncodingEvidence &evidence, WarningSink *warnings) {
    EncodingChoice choice;
    if (evidence.given) {
        choice.codec = std::make_unique<Codec>(*evidence.given);
        choice.said = "from --encoding";
        return choice;
    }
    if (evidence.utf8) {
        choice.codec = std::make_unique<Codec>("utf-8");
        return choice;
    }
    if (const auto &declared = evidence.declared) {
        try {
            choice.codec = std::make_unique<Codec>(*declared);
            choice.said = "as the index declares";
            choice.declaredOrGuessed = true;
            return choice;
        } catch (const UnknownEncodingError &) {
            if (warnings) {
                warnings->Warn(0, "the index declares the unknown charset '" +
                                      Printable(*declared, kShownCharsetName) + "'; read as " +
                                      std::string(kFallbackEncoding) + std::string(kOtherwise));
            }
            choice.codec = std::make_unique<Codec>(kFallbackEncoding);
            choice.said = "as its declared charset is unknown";
            return choice;
        }
    }
    if (evidence.helpEncoding) {
        choice.codec = std::make_unique<Codec>(*evidence.helpEncoding);
        choice.said = "as the code page of the compiled help file's language";
        choice.declaredOrGuessed = true;
        return choice;
    }
    std::optional<std::string> guessed;
    if (evidence.guess) guessed = evidence.guess->Result();
    if (guessed) {
        try {
            choice.codec = std::make_unique<Codec>(*guessed);
            if (ReadsAsFallback(*choice.codec, evidence.guess->Sample())) {
                choice.codec = std::make_unique<Codec>(kFallbackEncoding);
                guessed = std::string(kFallbackEncoding);
            }
            choice.said = "as its text suggests; none is declared";
            choice.declaredOrGuessed = true;
            choice.warning = "the index declares no encoding and is not UTF-8; read as " + *guessed +
                             ", as its text suggests" + std::string(kOtherwise);
            return choice;
        } catch (const UnknownEncodingError &) {
        }
    }
    choice.codec = std::make_unique<Codec>(kFallbackEncoding);
    choice.said = "as none is declared";
    choice.warning = "the index declares no encoding and is not UTF-8; read as " +
                     std::string(kFallbackEncoding) + std::string(kOtherwise);
    return choice;
}

}  // namespace quorvel::html5
