/*
 * Turns a list of named counts into command-line options and reads them back as whole numbers,
 * each held to its own lower bound.
 */
#include "BenchCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

BenchCommandLine::Count BenchCommandLine::timedTurns()
{
    return Count{"timed-turns", "Turns timed after one to warm up (4).", 4, 1};
}

std::vector<int> BenchCommandLine::counts(const QCoreApplication &_application,
                                          const QString &_sDescription,
                                          const std::vector<Count> &_vCounts)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(_sDescription);
    parser.addHelpOption();
    for (const Count &count : _vCounts)
        parser.addOption(
            QCommandLineOption(count.sName, count.sHelp, "n", QString::number(count.iDefault)));
    parser.process(_application);
    std::vector<int> vValues;
    // Text that is no number reads as 0 and is then raised to the minimum, so "--timed-turns abc"
    // gives 1, not the default of 4.
    for (const Count &count : _vCounts)
        vValues.push_back(std::max(count.iMin, parser.value(count.sName).toInt()));
    return vValues;
}
