#pragma once

#include "BenchFolders.h"

#include <QString>

#include <utility>
#include <vector>

// How the benchmarks print: progress on standard error, figures as Markdown tables on
// standard output.
class BenchReport
{
public:
    // One measure and its cell for each folder.
    using Row = std::pair<QString, std::vector<QString>>;

    // _sText on standard error, after the time of day.
    static void progress(const QString &_sText);
    // _dValue with _iDecimals, or "–" when it is negative (not measured).
    static QString figure(const double &_dValue, const int &_iDecimals = 1);
    // Milliseconds, or "over N s" when negative (not within _iLimitMs).
    static QString withinMs(const double &_dMs, const int &_iLimitMs);
    static QString mebibytes(const long &_iKiB);
    // The size of the screen the book fills, "1920 x 1080": the pages follow it.
    static QString screenText();
    // The date, the renderer when known, the screen and the cores of this run.
    static void printHeading(const QString &_sRenderer = QString());
    // The head of a table of single figures, a line each: folder, measure, figure.
    static void printFigureHead();
    static void printRow(const QString &_sMeasure, const std::vector<QString> &_vCells);
    // A table with a column for each of _vFolders and a line for each of _vRows.
    static void printTable(const std::vector<BenchFolders::Folder> &_vFolders,
                           const std::vector<Row> &_vRows);
};
