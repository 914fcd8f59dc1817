#include "ScreenCoverSet.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

ScreenCoverSet::ScreenCoverSet(QWidget &_saver)
    : saver(_saver), pSaverScreen(QGuiApplication::primaryScreen())
{
    for (QScreen *pScreen : QGuiApplication::screens())
        slotScreenAdded(pScreen);
    connect(qApp, SIGNAL(screenAdded(QScreen *)), this, SLOT(slotScreenAdded(QScreen *)));
    connect(qApp, SIGNAL(screenRemoved(QScreen *)), this, SLOT(slotScreenRemoved(QScreen *)));
    connect(qApp, SIGNAL(primaryScreenChanged(QScreen *)), this,
            SLOT(slotPrimaryScreenChanged(QScreen *)));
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

bool ScreenCoverSet::hasCover(QScreen *_pScreen) const
{
    return std::any_of(vecCovers.begin(), vecCovers.end(),
                       [_pScreen](const std::unique_ptr<ScreenCover> &_pCover) {
                           return _pCover->coveredScreen() == _pScreen;
                       });
}

void ScreenCoverSet::slotScreenAdded(QScreen *_pScreen)
{
    if (!needsCover(_pScreen) || hasCover(_pScreen))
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

void ScreenCoverSet::slotPrimaryScreenChanged(QScreen *_pScreen)
{
    if (!_pScreen || _pScreen == pSaverScreen)
        return;
    pSaverScreen = _pScreen;
    // The book goes where the user now looks first; its new screen loses its cover, and the
    // screens it left get one.
    vecCovers.erase(std::remove_if(vecCovers.begin(), vecCovers.end(),
                                   [this](const std::unique_ptr<ScreenCover> &_pCover) {
                                       return !needsCover(_pCover->coveredScreen());
                                   }),
                    vecCovers.end());
    const bool bShown = saver.isVisible();
    if (QWindow *pWindow = saver.windowHandle())
        pWindow->setScreen(_pScreen);
    saver.setGeometry(_pScreen->geometry());
    // On another X screen the window is made anew, and hidden.
    if (bShown && !saver.isVisible())
        saver.showFullScreen();
    for (QScreen *pScreen : QGuiApplication::screens())
        slotScreenAdded(pScreen);
}
