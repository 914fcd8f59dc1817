#pragma once

#include <QString>

#include <vector>

class QCoreApplication;

// The options of a benchmark program, each a whole count such as "--turns 2000".
class BenchCommandLine
{
public:
    struct Count {
        QString sName;
        QString sHelp;
        int iDefault;
        // Smaller values are taken as this.
        int iMin;
    };
    // Turns timed after one to warm up.
    static Count timedTurns();

    // Reads the command line of _application; the values of _vCounts in that order. "--help"
    // prints _sDescription and the options and ends the program, as does an unknown option.
    static std::vector<int> counts(const QCoreApplication &_application,
                                   const QString &_sDescription,
                                   const std::vector<Count> &_vCounts);
};
