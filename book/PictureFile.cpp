/*
 * Records a file's path, size and modification time at construction, so that a later description
 * equals it only while all three are the same.
 */
#include "PictureFile.h"

#include <QDateTime>
#include <QFileInfo>

PictureFile::PictureFile(const QString &_sPath) : sPath(_sPath)
{
    const QFileInfo info(sPath);
    if (!info.exists())
        return;
    iSize = info.size();
    iModified = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

PictureFile PictureFile::forPage(const QString &_sFilePath, const QStringList &_files,
                                 const int &_iPage)
{
    // The separator is added even when the folder ends with one.
    return PictureFile(_sFilePath + "/" + _files.at(_iPage % _files.size()));
}

bool PictureFile::operator==(const PictureFile &_other) const
{
    return sPath == _other.sPath && iSize == _other.iSize && iModified == _other.iModified;
}
