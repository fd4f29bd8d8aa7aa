/*
 * Turns the command line into options and runs the app; an unreadable command line prints usage
 * and returns 2.
 */
#include <cstdio>

#include "app/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), app::Usage().c_str());
        return 2;
    }
    return app::Run(*options);
}
