/*
 * Passes the arguments and the standard streams, unsynchronised with C stdio, to run.
 */
#include <iostream>

#include "cli/Hhk2Html.h"

int main(int argc, char **argv) {
    std::ios::sync_with_stdio(false);
    return quorvel::cli::run(std::vector<std::string>(argv, argv + argc), std::cin, std::cout, std::cerr);
}
