// Saves that cannot complete: the file-size limit of a child process makes
// the buffered writes fail at close, the one place a program learns of it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/os/file_access.h"
#include "tests/core/os/test_os.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;
namespace fs = std::filesystem;

namespace {

// Runs p_body in a child whose files may not grow beyond 8 bytes; its exit
// status is the Error the body returns.
int error_under_size_limit(const std::function<Error()>& p_body) {
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(int(p_body()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Error write_and_close(const std::string& p_path, int p_mode) {
    FileAccess* f = FileAccess::open(String::utf8(p_path.c_str()), p_mode);
    if (!f) return ERR_CANT_OPEN;
    f->store_string("more than eight bytes of new content");
    f->close();
    Error err = f->get_error();
    memdelete(f);
    return err;
}

} // namespace

TEST(FileAccessUnixSave, FailedSafeSaveKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    test_os();
    const std::string target = dir.write("data.bin", "old").string();

    EXPECT_EQ(error_under_size_limit([&] { return write_and_close(target, FileAccess::WRITE_SAFE); }),
              int(ERR_FILE_CANT_WRITE));
    EXPECT_EQ(read_file(target), "old");
    EXPECT_FALSE(fs::exists(target + ".tmp"));

    // The global switch gives plain writes the same safety.
    EXPECT_EQ(error_under_size_limit([&] {
                  FileAccess::backup_save = true;
                  return write_and_close(target, FileAccess::WRITE);
              }),
              int(ERR_FILE_CANT_WRITE));
    EXPECT_EQ(read_file(target), "old");

    // A plain write cannot keep the old content, but it does report the loss.
    EXPECT_EQ(error_under_size_limit([&] { return write_and_close(target, FileAccess::WRITE); }),
              int(ERR_FILE_CANT_WRITE));

    // Unhindered, the safe save replaces the file and reports success.
    EXPECT_EQ(write_and_close(target, FileAccess::WRITE_SAFE), OK);
    EXPECT_EQ(read_file(target), "more than eight bytes of new content");
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}
