// hhk2html run in this process, on given arguments and standard input, with what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Hhk2Html.h"

namespace quorvel::test {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// args leave out the program name.
inline RunResult RunHhk2Html(std::vector<std::string> args, const std::string &input = "") {
    args.insert(args.begin(), "hhk2html");
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = cli::run(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace quorvel::test
