/*
 * Prints a test program's verdicts line by line and keeps the two counts from which finish()
 * derives the exit code. Each print is flushed at once, so lines already reported are not lost in
 * a crash.
 */
#include "CheckReport.h"

#include <windows.h>

#include <cstdio>

namespace
{

LONG WINAPI printCrash(EXCEPTION_POINTERS *_pException)
{
    std::printf("FAIL the program crashed with exception 0x%08lx\n",
                _pException->ExceptionRecord->ExceptionCode);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void CheckReport::check(const std::string &_sName, const bool &_bPassed,
                        const std::string &_sDetail)
{
    if (_bPassed) {
        ++iPassed;
        std::printf("PASS %s\n", _sName.c_str());
    } else {
        ++iFailed;
        std::printf("FAIL %s%s%s\n", _sName.c_str(), _sDetail.empty() ? "" : ": ",
                    _sDetail.c_str());
    }
    std::fflush(stdout);
}

void CheckReport::note(const std::string &_sText) const
{
    std::printf("NOTE %s\n", _sText.c_str());
    std::fflush(stdout);
}

void CheckReport::reportCrashes()
{
    SetUnhandledExceptionFilter(printCrash);
}

int CheckReport::finish() const
{
    std::printf("%d passed, %d failed\n", iPassed, iFailed);
    std::fflush(stdout);
    // A run without a single passed check also answers 1, so a program that tested nothing does
    // not count as a success.
    return iFailed == 0 && iPassed > 0 ? 0 : 1;
}
