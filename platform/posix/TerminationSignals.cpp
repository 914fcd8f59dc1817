#include "TerminationSignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

int TerminationSignals::aiSockets[2] = {-1, -1};

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking: signals that come faster than the loop reads them fill the socket, and a
    // handler that waited for room would never return.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, aiSockets) != 0)
        return;
    pNotifier = new QSocketNotifier(aiSockets[1], QSocketNotifier::Read, this);
    connect(pNotifier, SIGNAL(activated(int)), this, SLOT(slotSignal()));
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int iSignal : kSignals)
        sigaction(iSignal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int iSignal : kSignals)
        std::signal(iSignal, SIG_DFL);
    // The notifier goes before the socket it watches.
    delete pNotifier;
    pNotifier = nullptr;
    for (int &iSocket : aiSockets) {
        if (iSocket >= 0)
            ::close(iSocket);
        iSocket = -1;
    }
}

void TerminationSignals::handle(int)
{
    // The interrupted code may be about to read errno.
    const int iErrno = errno;
    const char cByte = 1;
    // Nothing to do when it fails: a full socket has bytes waiting that end the program just
    // the same.
    [[maybe_unused]] const ssize_t iWritten = ::write(aiSockets[0], &cByte, 1);
    errno = iErrno;
}

void TerminationSignals::slotSignal()
{
    // All that waits, so that a burst of signals wakes the loop once.
    char acBytes[64];
    while (::read(aiSockets[1], acBytes, sizeof acBytes) > 0) {
    }
    QApplication::closeAllWindows();
    // A window that was never shown does not end the loop by closing.
    QCoreApplication::quit();
}
