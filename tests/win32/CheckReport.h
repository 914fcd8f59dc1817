#pragma once

#include <string>

// One line per check and a count at the end, for the test programs that run under Wine,
// where no Qt and so no QtTest is available.
class CheckReport
{
public:
    // Records one check: "PASS name" or "FAIL name: detail".
    void check(const std::string &_sName, const bool &_bPassed, const std::string &_sDetail = {});
    // A line about what could or could not be observed, without a verdict.
    void note(const std::string &_sText) const;
    // Makes a crash print a failure line before the program ends, instead of leaving the
    // report cut short without a word.
    static void reportCrashes();
    // Prints the totals and answers the exit code: 0 when nothing failed.
    int finish() const;

private:
    int iPassed = 0;
    int iFailed = 0;
};
