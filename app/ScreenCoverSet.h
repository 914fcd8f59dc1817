#pragma once

#include "app/ScreenCover.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <memory>
#include <vector>

// Covers every screen but the one that shows the saver's window, and follows screens that
// come and go, and the primary screen, while the saver runs.
class ScreenCoverSet : public QObject
{
    Q_OBJECT

public:
    // _saver is the full-screen window on the primary screen; it moves with the primary screen.
    explicit ScreenCoverSet(QWidget &_saver);
    ~ScreenCoverSet() override;

private slots:
    void slotScreenAdded(QScreen *_pScreen);
    void slotScreenRemoved(QScreen *_pScreen);
    void slotPrimaryScreenChanged(QScreen *_pScreen);

private:
    bool needsCover(QScreen *_pScreen) const;
    bool hasCover(QScreen *_pScreen) const;

    QWidget &saver;
    // Null once that screen is gone.
    QPointer<QScreen> pSaverScreen;
    std::vector<std::unique_ptr<ScreenCover>> vecCovers;
};
