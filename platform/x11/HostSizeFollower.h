#pragma once

#include <QObject>

#include <xcb/xcb.h>

class QSocketNotifier;
class QWidget;

// Keeps a view the size of the foreign window it lives in, as a daemon's window changes
// size with the screen. Watches the host on the program's shared connection, not on Qt's,
// so that Qt's connection never sees events for a window it does not know.
class HostSizeFollower : public QObject
{
    Q_OBJECT

public:
    HostSizeFollower(QWidget &_view, const quint32 &_iHost);
    ~HostSizeFollower() override;

private slots:
    void slotEvents();
    void slotQueuedEvents();

private:
    void follow(xcb_generic_event_t *_pRaw);

    QWidget &view;
    const quint32 iHost;
    QSocketNotifier *pNotifier = nullptr;
};
