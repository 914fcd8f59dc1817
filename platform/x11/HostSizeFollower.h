#pragma once

#include "XcbConnection.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

// Keeps a view the size of the foreign window it lives in, as a daemon's window changes
// size with the screen. Watches the host on a connection of its own, so that Qt's
// connection never sees events for a window it does not know.
class HostSizeFollower : public QObject
{
    Q_OBJECT

public:
    HostSizeFollower(QWidget &_view, const quint32 &_iHost);
    ~HostSizeFollower() override;

private slots:
    void slotEvents();

private:
    QWidget &view;
    const quint32 iHost;
    XcbConnection connection;
    QSocketNotifier *pNotifier = nullptr;
};
