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
    // Opening a FIFO without O_NONBLOCK waits for a writer that never comes.
    const int iFd =
        ::open(QFile::encodeName(_sPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
