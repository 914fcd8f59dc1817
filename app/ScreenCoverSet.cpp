#include "ScreenCoverSet.h"

#include "app/ScreenCoverBook.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace
{
// Each screen's book opens this many pages after the previous screen's.
constexpr int kPagesBetweenScreens = 2;

// _pOther shows part of the same desktop as _pScreen: it mirrors it, or overlaps it.
bool showsPartOf(QScreen *_pScreen, QScreen *_pOther)
{
    return _pScreen->virtualSiblings().contains(_pOther) &&
           _pScreen->geometry().intersects(_pOther->geometry());
}
} // namespace

ScreenCoverSet::ScreenCoverSet(QWidget &_saver, const QtBook *_pBook)
    : saver(_saver), pBook(_pBook), pSaverScreen(QGuiApplication::primaryScreen())
{
    coverAllScreens();
    connect(qApp, SIGNAL(screenAdded(QScreen *)), this, SLOT(slotScreenAdded(QScreen *)));
    connect(qApp, SIGNAL(screenRemoved(QScreen *)), this, SLOT(slotScreenRemoved(QScreen *)));
    connect(qApp, SIGNAL(primaryScreenChanged(QScreen *)), this,
            SLOT(slotPrimaryScreenChanged(QScreen *)));
}

ScreenCoverSet::~ScreenCoverSet() = default;

std::vector<QtBook *> ScreenCoverSet::books() const
{
    std::vector<QtBook *> vecBooks;
    for (const Cover &cover : vecCovers)
        if (QtBook *pCoverBook = qobject_cast<QtBook *>(cover.pWindow.get()))
            vecBooks.push_back(pCoverBook);
    return vecBooks;
}

bool ScreenCoverSet::needsCover(QScreen *_pScreen) const
{
    if (!pSaverScreen)
        return true;
    // A screen that shows part of the same desktop as the saver's (a mirror, say) already
    // shows the saver; a cover there would hide it.
    if (showsPartOf(pSaverScreen, _pScreen))
        return false;
    // Likewise a mirror of a screen that has a book of its own: two books would overlap.
    return !pBook || std::none_of(vecCovers.begin(), vecCovers.end(), [_pScreen](const Cover &_c) {
        return _c.pScreen != _pScreen && showsPartOf(_c.pScreen, _pScreen);
    });
}

bool ScreenCoverSet::hasCover(QScreen *_pScreen) const
{
    return std::any_of(vecCovers.begin(), vecCovers.end(),
                       [_pScreen](const Cover &_cover) { return _cover.pScreen == _pScreen; });
}

std::unique_ptr<QWidget> ScreenCoverSet::makeCover(QScreen *_pScreen)
{
    if (!pBook)
        return std::make_unique<ScreenCover>(_pScreen, saver);
    ++iBooksMade;
    return std::make_unique<ScreenCoverBook>(_pScreen, saver, pBook->saverSettings(),
                                             iBooksMade * kPagesBetweenScreens);
}

void ScreenCoverSet::dropCoversWhere(const std::function<bool(QScreen *)> &_isDropped)
{
    // Decided over the covers as they are, before any goes.
    QList<QScreen *> listDropped;
    for (const Cover &cover : vecCovers)
        if (_isDropped(cover.pScreen))
            listDropped << cover.pScreen;
    vecCovers.erase(std::remove_if(vecCovers.begin(), vecCovers.end(),
                                   [&listDropped](const Cover &_cover) {
                                       return listDropped.contains(_cover.pScreen);
                                   }),
                    vecCovers.end());
}

void ScreenCoverSet::coverAllScreens(QScreen *_pGone)
{
    for (QScreen *pScreen : QGuiApplication::screens())
        if (pScreen != _pGone)
            slotScreenAdded(pScreen);
}

void ScreenCoverSet::slotScreenAdded(QScreen *_pScreen)
{
    if (!needsCover(_pScreen) || hasCover(_pScreen))
        return;
    vecCovers.push_back(Cover{_pScreen, makeCover(_pScreen)});
    vecCovers.back().pWindow->showFullScreen();
}

void ScreenCoverSet::slotScreenRemoved(QScreen *_pScreen)
{
    dropCoversWhere([_pScreen](QScreen *_pCovered) { return _pCovered == _pScreen; });
    // A mirror of the screen that went shows nothing of its own until now.
    coverAllScreens(_pScreen);
}

void ScreenCoverSet::slotPrimaryScreenChanged(QScreen *_pScreen)
{
    if (!_pScreen || _pScreen == pSaverScreen)
        return;
    pSaverScreen = _pScreen;
    // The book goes where the user now looks first; its new screen loses its cover, and the
    // screens it left get one.
    dropCoversWhere([this](QScreen *_pCovered) { return !needsCover(_pCovered); });
    const bool bShown = saver.isVisible();
    if (QWindow *pWindow = saver.windowHandle())
        pWindow->setScreen(_pScreen);
    saver.setGeometry(_pScreen->geometry());
    // On another X screen the window is made anew, and hidden.
    if (bShown && !saver.isVisible())
        saver.showFullScreen();
    coverAllScreens();
}
