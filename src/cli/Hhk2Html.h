// The hhk2html command, callable in process: run() does all the work and returns the exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel::cli {

enum ExitStatus : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// args[0] is the program name. Standard input is read from in when INDEX is "-".
int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err);

}  // namespace quorvel::cli
