/*
 * Turns measurements into text and prints them. A negative value stands for a missing measurement,
 * and figure and withinMs put a dash or the limit in its place. Whole tables go through printRow,
 * which lays out the heads and the Markdown rule just as it does the data.
 */
#include "BenchReport.h"

#include <QDate>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTime>

#include <cstdio>

void BenchReport::progress(const QString &_sText)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString("HH:mm:ss")),
                 qPrintable(_sText));
}

QString BenchReport::figure(const double &_dValue, const int &_iDecimals)
{
    return _dValue < 0 ? QString("–") : QString::number(_dValue, 'f', _iDecimals);
}

QString BenchReport::withinMs(const double &_dMs, const int &_iLimitMs)
{
    // The limit is cut to whole seconds: 30000 reads "over 30 s".
    return _dMs < 0 ? QString("over %1 s").arg(_iLimitMs / 1000) : figure(_dMs, 0);
}

QString BenchReport::mebibytes(const long &_iKiB)
{
    return QString::number(_iKiB / 1024.0, 'f', 1);
}

// Needs a running QGuiApplication with a screen.
QString BenchReport::screenText()
{
    const QScreen *pScreen = QGuiApplication::primaryScreen();
    // Qt gives the size in device-independent pixels; the ratio turns it into real ones, so 960 x
    // 540 at a ratio of 2 gives 1920 x 1080.
    const QSize size = pScreen->size() * pScreen->devicePixelRatio();
    return QString("%1 x %2").arg(size.width()).arg(size.height());
}

void BenchReport::printHeading(const QString &_sRenderer)
{
    const QString sOn = _sRenderer.isEmpty() ? QString() : " on " + _sRenderer;
    std::printf("Run %s%s, book %s, %d cores; times in ms, memory in MiB.\n",
                qPrintable(QDate::currentDate().toString(Qt::ISODate)), qPrintable(sOn),
                qPrintable(screenText()), QThread::idealThreadCount());
}

void BenchReport::printFigureHead()
{
    std::printf("| Folder | Measure | Figure |\n| --- | --- | --- |\n");
}

void BenchReport::printRow(const QString &_sMeasure, const std::vector<QString> &_vCells)
{
    QString sLine = "| " + _sMeasure + " |";
    for (const QString &sCell : _vCells)
        sLine += " " + sCell + " |";
    std::printf("%s\n", qPrintable(sLine));
}

// Cells belong to columns by position alone, so every row needs one cell per folder, in the
// folders' order.
void BenchReport::printTable(const std::vector<BenchFolders::Folder> &_vFolders,
                             const std::vector<Row> &_vRows)
{
    std::vector<QString> vHeads;
    std::vector<QString> vRule;
    for (const BenchFolders::Folder &folder : _vFolders) {
        vHeads.push_back(folder.sName);
        vRule.push_back("---");
    }
    // The blank line keeps Markdown from joining the table to the text before it.
    std::printf("\n");
    printRow("Measure", vHeads);
    printRow("---", vRule);
    for (const Row &row : _vRows)
        printRow(row.first, row.second);
}
