#pragma once

#include <QString>

// The book full screen on its own timer, as the saver runs it: how many frames a turn draws,
// which ticks reach the screen only after the next tick was due, and how much later than 100
// ticks after the one before each turn begins.
class BookSchedule
{
public:
    int iTicks = 0;
    // Ticks whose frame reached the screen after the next tick was due.
    int iLateTicks = -1;
    double dDrawnPerTurn = -1;
    // How much more than 100 ticks lay between a turn's start and the one before, at most.
    double dTurnLateMaxMs = -1;

    // Measures a book on _sFolder (generated pages when empty) over _iTurns turns after one to
    // warm up; false when the window never showed or too few turns came.
    bool measure(const QString &_sFolder, const int &_iTurns);
};
