#pragma once

#include "app/ScreenCover.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <memory>
#include <vector>

class QtBook;

// Covers every screen but the one that shows the saver's window, and follows screens that
// come and go, and the primary screen, while the saver runs. A cover is black, or a book of
// its own when every screen is to show one.
class ScreenCoverSet : public QObject
{
    Q_OBJECT

public:
    // _saver is the full-screen window on the primary screen; it moves with the primary screen.
    // With _pBook, every other screen gets a book with _pBook's settings, each opening two
    // pages further on than the one before; without, a black cover.
    explicit ScreenCoverSet(QWidget &_saver, const QtBook *_pBook = nullptr);
    ~ScreenCoverSet() override;

    // The books on the other screens, in the order they came.
    std::vector<QtBook *> books() const;

private slots:
    void slotScreenAdded(QScreen *_pScreen);
    void slotScreenRemoved(QScreen *_pScreen);
    void slotPrimaryScreenChanged(QScreen *_pScreen);

private:
    struct Cover {
        QScreen *pScreen;
        std::unique_ptr<QWidget> pWindow;
    };

    bool needsCover(QScreen *_pScreen) const;
    bool hasCover(QScreen *_pScreen) const;
    std::unique_ptr<QWidget> makeCover(QScreen *_pScreen);
    void dropCoversWhere(const std::function<bool(QScreen *)> &_isDropped);
    // Every screen but _pGone, which Qt may still list while it says that it goes.
    void coverAllScreens(QScreen *_pGone = nullptr);

    QWidget &saver;
    const QtBook *const pBook;
    // Null once that screen is gone.
    QPointer<QScreen> pSaverScreen;
    std::vector<Cover> vecCovers;
    // Books made so far, which gives the next one its start page.
    int iBooksMade = 0;
};
