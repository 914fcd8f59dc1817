#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class SaverProcess;
class XHarness;

// How long a program takes from its start to its first frame on the screen, seen from outside
// as the user sees it.
class SaverStart
{
public:
    static constexpr int kRuns = 5;

    // From starting _program until the screen shows what it shows a second later: the book
    // stands still for its first 99 frames, so that is its first frame, with its picture.
    static double firstFrameMs(SaverProcess &_program, const QStringList &_listArguments,
                               XHarness &_x);
    // The median of kRuns starts, each of a program made anew by _makeProgram.
    static double medianMs(const std::function<std::unique_ptr<SaverProcess>()> &_makeProgram,
                           const QStringList &_listArguments);
    // A small square on the right-hand page of a full-screen book, clear of the page number.
    static QRect probeArea(const QSize &_screen);
};
