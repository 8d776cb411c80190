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
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // Instead, the page's own clock: the DOM is read once the page has loaded, and Chromium is stopped
    // after this long. For what depends on when the browser renders, which virtual time runs at once.
    int realTimeLimitMilliseconds = 0;
};

// The DOM of page after loading, as Chromium serialises it; profile is a folder for a new profile.
inline std::string DumpDom(const std::string &chromium, const std::filesystem::path &page,
                           const std::filesystem::path &profile, const DumpDomOptions &options = {}) {
    const bool realTime = options.realTimeLimitMilliseconds > 0;
    const std::string limit =
        realTime ? "timeout -k 5 " + std::to_string(options.realTimeLimitMilliseconds / 1000 + 1) + "s " : "";
    const std::string clock =
        realTime ? "" : " --virtual-time-budget=" + std::to_string(options.virtualTimeMilliseconds);
    return CommandOutput(limit + chromium +
                         " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                         " --disable-background-networking --disable-component-update --disable-sync " +
                         options.flags + clock + " --user-data-dir='" + profile.string() +
                         "' --dump-dom 'file://" + page.string() + "' 2>/dev/null");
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

// Several pages read in one Chromium run, as a reader meets them: a harness page loads each page into
// an iframe in turn, at each width, and runs perPage on it. perPage sees `page` (an entry of pages:
// a path, or an object with `src`, `scriptsOff` to load it with scripts off, and whatever else the
// test passes), `width`, `d` (the page's document) and `out` (the lines to report); it may await.
struct FrameReading {
    std::string pages{};                 // a JavaScript array
    std::vector<int> widths{1000, 400};  // in CSS pixels
    std::string prelude{};               // JavaScript that perPage relies on
    std::string perPage{};               // JavaScript run on each loaded page
    std::string windowSize = "1200,900";
    int milliseconds = 20000;  // time for the whole reading
    // Read on the page's own clock rather than virtual time: for what happens as the browser renders
    // frames (lazy layout, scrolling), which virtual time would run in one go.
    bool realTime = false;
};

// The harness's DOM after the reading: the reported lines, then "END" on a line of its own unless
// the reading ran out of time. folder receives the harness and a new profile.
inline std::string ReadFramesInChromium(const std::string &chromium, const std::filesystem::path &folder,
                                        const FrameReading &reading) {
    std::string widths;
    for (int width : reading.widths) {
        if (!widths.empty()) widths += ',';
        widths += std::to_string(width);
    }
    const std::filesystem::path harness = folder / "harness.html";
    std::ofstream(harness, std::ios::binary)
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>harness</title></head><body>\n"
           "<pre id=\"out\"></pre>\n<iframe id=\"hold\" hidden></iframe>\n<script>\n"
        // On the real clock the DOM is read at load: a document left open in a frame holds it off.
        << (reading.realTime ? "const hold = document.getElementById('hold').contentDocument; hold.open();\n"
                             : "")
        << "const pages = " << reading.pages << ";\nconst out = [];\n"
        << reading.prelude << "\n(async () => {\n  for (const width of [" << widths
        << "]) for (const page of pages) {\n"
           "    const frame = document.createElement('iframe');\n"
           "    frame.style.width = width + 'px'; frame.style.height = '800px'; frame.style.border = '0';\n"
           "    if (page.scriptsOff) frame.sandbox = 'allow-same-origin';\n"
           "    await new Promise(done => { frame.onload = done; frame.src = page.src || page;"
           " document.body.appendChild(frame); });\n"
           "    const d = frame.contentDocument;\n"
        << reading.perPage
        << "\n    frame.remove();\n  }\n"
           "  document.getElementById('out').textContent = out.join('\\n') + '\\nEND\\n';\n"
        << (reading.realTime ? "  hold.close();\n" : "") << "})();\n</script></body></html>\n";
    return DumpDom(chromium, harness, folder / "profile",
                   {"--allow-file-access-from-files --window-size=" + reading.windowSize,
                    reading.milliseconds, reading.realTime ? reading.milliseconds : 0});
}

}  // namespace quorvel::test
