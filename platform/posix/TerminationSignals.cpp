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
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aiSockets) != 0)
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
    // Nothing to do when it fails: a byte already waiting ends the program just the same.
    [[maybe_unused]] const ssize_t iWritten = ::write(aiSockets[0], &cByte, 1);
    errno = iErrno;
}

void TerminationSignals::slotSignal()
{
    char cByte = 0;
    [[maybe_unused]] const ssize_t iRead = ::read(aiSockets[1], &cByte, 1);
    QApplication::closeAllWindows();
    // A window that was never shown does not end the loop by closing.
    QCoreApplication::quit();
}
