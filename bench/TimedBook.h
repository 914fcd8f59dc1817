#pragma once

#include "book/QtBook.h"

#include <QElapsedTimer>
#include <QString>

#include <vector>

// A book on its own repaint timer, as the saver runs it, that notes for every tick when it
// began and when its frame was on screen: after the swap for a drawn frame, at once for a
// tick that only counts.
class TimedBook : public QtBook
{
    Q_OBJECT

public:
    struct Tick {
        double dStartMs = 0;
        // Negative when the frame was not on screen before the next tick began.
        double dEndMs = -1;
        bool bDrawn = false;
        bool bTurn = false;
    };

    explicit TimedBook(const QString &_sFolder);

    const std::vector<Tick> &ticks() const { return vecTicks; }
    void clearTicks();

private slots:
    void tickBegins();
    void tickCounted();
    void frameOnScreen();

private:
    double now() const { return clock.nsecsElapsed() / 1e6; }
    // The last tick's frame is on screen, or counted.
    void endTick();

    QElapsedTimer clock;
    std::vector<Tick> vecTicks;
    int iCountBefore = 0;
    // The tick whose drawn frame has not reached the screen yet.
    bool bPending = false;
};
