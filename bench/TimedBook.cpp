#include "TimedBook.h"

#include <QTimer>

namespace
{
constexpr int kFramesPerTurn = 100;
} // namespace

TimedBook::TimedBook(const QString &_sFolder)
{
    setFilePath(_sFolder);
    clock.start();
    // Around the view's own tick: connections are called in the order they were made.
    QTimer *pTimer = findChild<QTimer *>();
    disconnect(pTimer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    connect(pTimer, &QTimer::timeout, this, &TimedBook::tickBegins);
    connect(pTimer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    connect(pTimer, &QTimer::timeout, this, &TimedBook::tickCounted);
    connect(this, &QOpenGLWidget::frameSwapped, this, &TimedBook::frameOnScreen);
}

void TimedBook::clearTicks()
{
    vecTicks.clear();
    bPending = false;
}

void TimedBook::tickBegins()
{
    // A frame still unseen when the next tick comes is late, however it ends.
    bPending = false;
    iCountBefore = QtBook::frameCount();
    Tick tick;
    tick.dStartMs = now();
    vecTicks.push_back(tick);
}

void TimedBook::tickCounted()
{
    Tick &tick = vecTicks.back();
    if (QtBook::frameCount() == iCountBefore) {
        bPending = true;
        tick.bDrawn = true;
        return;
    }
    tick.dEndMs = now();
    tick.bTurn = QtBook::frameCount() % kFramesPerTurn == 0;
}

void TimedBook::frameOnScreen()
{
    if (!bPending)
        return;
    bPending = false;
    Tick &tick = vecTicks.back();
    tick.dEndMs = now();
    tick.bTurn = QtBook::frameCount() % kFramesPerTurn == 0;
}
