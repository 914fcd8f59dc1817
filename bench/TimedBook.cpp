#include "TimedBook.h"

#include "BenchBook.h"

#include <QTimer>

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
    iCountBefore = framesCounted();
    Tick tick;
    tick.dStartMs = now();
    vecTicks.push_back(tick);
}

void TimedBook::tickCounted()
{
    if (framesCounted() == iCountBefore) {
        bPending = true;
        vecTicks.back().bDrawn = true;
        return;
    }
    endTick();
}

void TimedBook::frameOnScreen()
{
    if (!bPending)
        return;
    bPending = false;
    endTick();
}

void TimedBook::endTick()
{
    Tick &tick = vecTicks.back();
    tick.dEndMs = now();
    tick.bTurn = framesCounted() % kFramesPerTurn == 0;
}
