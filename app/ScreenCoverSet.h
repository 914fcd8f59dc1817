#pragma once

#include "app/ScreenCover.h"

#include <QObject>
#include <QPointer>
#include <QScreen>

#include <memory>
#include <vector>

// Covers every screen but the one that shows the saver's window, and follows screens that
// come and go while the saver runs.
class ScreenCoverSet : public QObject
{
    Q_OBJECT

public:
    // _saver is the full-screen window on the primary screen.
    explicit ScreenCoverSet(QWidget &_saver);
    ~ScreenCoverSet() override;

private slots:
    void slotScreenAdded(QScreen *_pScreen);
    void slotScreenRemoved(QScreen *_pScreen);

private:
    bool needsCover(QScreen *_pScreen) const;

    QWidget &saver;
    // Null once that screen is gone.
    const QPointer<QScreen> pSaverScreen;
    std::vector<std::unique_ptr<ScreenCover>> vecCovers;
};
