// Process entry: builds the X11 OS object, runs set-up, start, the run
// loop and shutdown, and returns the OS object's exit code. Help and
// version exit with 0, every set-up failure with 255.

#include <clocale>
#include <cstdlib>
#include <unistd.h>

#include "main/main.h"
#include "platform/x11/os_x11.h"

int main(int argc, char* argv[]) {
    OS_X11 os;
    setlocale(LC_CTYPE, "");

    // The working directory is restored at exit: --path changes it.
    char cwd[PATH_MAX];
    const bool have_cwd = getcwd(cwd, PATH_MAX) != nullptr;

    const Error err = Main::setup(argv[0], argc - 1, &argv[1]);
    if (err != OK) return err == ERR_HELP ? 0 : 255;

    if (Main::start()) os.run();
    Main::cleanup();

    if (have_cwd && chdir(cwd) != 0) {
        // Nothing to do: the process ends here anyway.
    }
    return os.get_exit_code();
}
