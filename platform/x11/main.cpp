// Process entry of the engine. Start-up (command line, project settings,
// window, main loop) grows here; until then the program reports its version.
#include <cstdio>
#include <cstring>

#include "core/version.h"

static void print_usage() {
    std::printf("Usage: orvik [options] [path to project or pack]\n"
                "  --version   print the version and exit\n"
                "  --help      print this text and exit\n"
                "Start-up is not built yet: the program only reports its version.\n");
}

int main(int argc, char** argv) {
    std::printf("%s\n", orvik_version_string());
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) return 0;
    print_usage();
    return 0;
}
