#include "ScreenCoverSet.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

ScreenCoverSet::ScreenCoverSet(QWidget &_saver)
    : saver(_saver), pSaverScreen(QGuiApplication::primaryScreen())
{
    for (QScreen *pScreen : QGuiApplication::screens())
        slotScreenAdded(pScreen);
    connect(qApp, SIGNAL(screenAdded(QScreen *)), this, SLOT(slotScreenAdded(QScreen *)));
    connect(qApp, SIGNAL(screenRemoved(QScreen *)), this, SLOT(slotScreenRemoved(QScreen *)));
}

ScreenCoverSet::~ScreenCoverSet() = default;

bool ScreenCoverSet::needsCover(QScreen *_pScreen) const
{
    if (!pSaverScreen)
        return true;
    // A screen that shows part of the same desktop as the saver's (a mirror, say) already
    // shows the saver; a cover there would hide it.
    const bool bShowsSaver = pSaverScreen->virtualSiblings().contains(_pScreen) &&
                             pSaverScreen->geometry().intersects(_pScreen->geometry());
    return !bShowsSaver;
}

void ScreenCoverSet::slotScreenAdded(QScreen *_pScreen)
{
    if (!needsCover(_pScreen))
        return;
    vecCovers.push_back(std::make_unique<ScreenCover>(_pScreen, saver));
    vecCovers.back()->showFullScreen();
}

void ScreenCoverSet::slotScreenRemoved(QScreen *_pScreen)
{
    vecCovers.erase(std::remove_if(vecCovers.begin(), vecCovers.end(),
                                   [_pScreen](const std::unique_ptr<ScreenCover> &_pCover) {
                                       return _pCover->coveredScreen() == _pScreen;
                                   }),
                    vecCovers.end());
}
