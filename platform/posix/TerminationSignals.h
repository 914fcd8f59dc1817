#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program cleanly on SIGTERM, SIGINT and SIGHUP, as daemons and shells end it:
// the handler only writes a byte to a socket pair; the event loop reads it, closes every
// window and quits, so windows, the saver state and the exit code end as after a close.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private slots:
    void slotSignal();

private:
    static void handle(int);

    // The handler can reach nothing but static data.
    static int aiSockets[2];
    QSocketNotifier *pNotifier = nullptr;
};
