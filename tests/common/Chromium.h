// The one way tests open pages as readers do: headless Chromium with the flags that keep it quiet and
// offline, a new empty profile each time, and the DOM read back once the page has loaded. Tests that
// need a tool the test command installs (Chromium, tidy) fail without it under
// QUORVEL_REQUIRE_BROWSER and are skipped elsewhere.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace quorvel::test {

// What command writes to standard output.
inline std::string CommandOutput(const std::string &command) {
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 65536> buffer{};
    for (std::size_t got; pipe && (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
        output.append(buffer.data(), got);
    return output;
}

inline bool IsInstalled(const char *path) {
    return ::access(path, X_OK) == 0;
}

// Call as `return RequireOrSkip("tidy");` from a test body.
inline void RequireOrSkip(const char *what) {
    if (std::getenv("QUORVEL_REQUIRE_BROWSER")) FAIL() << what << " is not installed";
    GTEST_SKIP() << what << " is not installed";
}

// The installed Chromium, or empty.
inline std::string ChromiumPath() {
    for (const char *candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (IsInstalled(candidate)) return candidate;
    return {};
}

struct DumpDomOptions {
    std::string flags;                   // more command-line flags, such as --window-size=400,800
    int virtualTimeMilliseconds = 2000;  // how long scripts of the page get before the DOM is read
};

// The DOM of page after loading, as Chromium serialises it; profile is a folder for a new profile.
inline std::string DumpDom(const std::string &chromium, const std::filesystem::path &page,
                           const std::filesystem::path &profile, const DumpDomOptions &options = {}) {
    return CommandOutput(
        chromium +
        " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
        " --disable-background-networking --disable-component-update --disable-sync " +
        options.flags + " --virtual-time-budget=" + std::to_string(options.virtualTimeMilliseconds) +
        " --user-data-dir='" + profile.string() + "' --dump-dom 'file://" + page.string() + "' 2>/dev/null");
}

// Text or an attribute value as the serialiser wrote it, read back as the browser holds it.
inline std::string UnescapeDom(std::string text) {
    for (const auto &[from, to] : std::initializer_list<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}}) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace quorvel::test
