#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool RegularFile::open(const QString &_sPath, QFile &_file)
{
    _file.setFileName(_sPath);
#ifdef Q_OS_WIN
    // Named pipes and devices live apart from the folders of files here.
    return QFileInfo(_sPath).isFile() && _file.open(QIODevice::ReadOnly);
#else
    // A FIFO is never opened: its writer, waiting for a reader, would take the open for one
    // and die of SIGPIPE when it closes at once; a device may act on an open alone.
    const QByteArray sPath = QFile::encodeName(_sPath);
    struct stat before = {};
    if (::stat(sPath.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    // The name may lead elsewhere by the time it is opened: opening a FIFO without O_NONBLOCK
    // waits for a writer that never comes, and the opened file is checked again.
    const int iFd = ::open(sPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
        return false;
    struct stat info = {};
    if (::fstat(iFd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(iFd, F_SETFL, ::fcntl(iFd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !_file.open(iFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(iFd);
        return false;
    }
    return true;
#endif
}
