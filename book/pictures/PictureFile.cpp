/*
 * Reads a file's size and modification time from disk once, and compares such snapshots.
 */
#include "book/pictures/PictureFile.h"

#include <QDateTime>
#include <QFileInfo>

PictureFile::PictureFile(const QString &_sPath) : sPath(_sPath)
{
    const QFileInfo info(sPath);
    // A missing file keeps -1 for both, hence invalid.
    if (!info.exists())
        return;
    iSize = info.size();
    iModified = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

bool PictureFile::operator==(const PictureFile &_other) const
{
    return sPath == _other.sPath && iSize == _other.iSize && iModified == _other.iModified;
}
