/*
 * Restarts a test program from a private copy and passes on its result. An environment variable
 * tells the copy from the first process, which waits for it before removing the folder.
 */
#include "OwnFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const char *const kMarker = "PAVONA_TEST_OWN_FOLDER";
}

bool OwnFolder::runCopy(char *argv[], int &_iExitCode)
{
    namespace fs = std::filesystem;
    if (std::getenv(kMarker))
        return false;
    // Stays the result if no copy gets to run.
    _iExitCode = 1;
    std::string sFolder = (fs::temp_directory_path() / "pavona-test-XXXXXX").string();
    if (!mkdtemp(sFolder.data())) {
        std::perror("mkdtemp");
        return true;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = fs::path(sFolder) / self.filename();
    fs::copy_file(self, copy);
    fs::permissions(copy, fs::perms::owner_all);
    // Set before fork() so that the copy inherits it and doesn't copy itself again.
    setenv(kMarker, sFolder.c_str(), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(copy.c_str(), argv);
        std::perror("execv");
        _exit(127);
    }
    int iStatus = 0;
    const bool bRan = pid > 0 && waitpid(pid, &iStatus, 0) == pid;
    fs::remove_all(sFolder);
    if (!bRan) {
        std::perror("fork");
        return true;
    }
    // Death by signal 11 gives 139.
    _iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
    return true;
}
