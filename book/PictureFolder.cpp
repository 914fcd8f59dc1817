#include "PictureFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace
{
// File systems keep modification times on a clock of their own: two seconds on FAT, whole
// seconds on some others, a kernel tick of a few milliseconds on the rest. A folder changed
// within one tick before it was listed may change again without its time moving, so such a
// listing is not kept.
constexpr qint64 kCoarseTickMs = 2000;
constexpr qint64 kFineTickMs = 100;
constexpr qint64 kMissing = -1;
} // namespace

PictureFolder::PictureFolder(const QString &_sFilePath)
    : sFilePath(_sFilePath), bListed(true), iModified(modified(_sFilePath)),
      iListedAt(QDateTime::currentMSecsSinceEpoch())
{
    listFiles = imageFiles(sFilePath);
}

QStringList PictureFolder::imageFiles(const QString &_sFilePath)
{
    if (!isFolderName(_sFilePath))
        return QStringList();
    const QDir dir(_sFilePath);
    const QStringList filters{"*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.png"};
    return dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool PictureFolder::isFolderName(const QString &_sFilePath)
{
    return !_sFilePath.isEmpty() && !_sFilePath.contains(QChar(0));
}

bool PictureFolder::isCurrent(const QString &_sFilePath) const
{
    if (!bListed || _sFilePath != sFilePath || isRacy())
        return false;
    // Adding, removing or renaming a name moves the folder's own modification time.
    return modified(sFilePath) == iModified;
}

bool PictureFolder::isWorthListing(const QString &_sFilePath) const
{
    if (!bListed || _sFilePath != sFilePath || modified(sFilePath) != iModified)
        return true;
    return isRacy() && QDateTime::currentMSecsSinceEpoch() - iListedAt > tick();
}

qint64 PictureFolder::tick() const
{
    // A time in whole seconds suggests a clock that keeps no more.
    return iModified % 1000 == 0 ? kCoarseTickMs : kFineTickMs;
}

bool PictureFolder::isRacy() const
{
    // Only a time near the listing's own: a folder dated ahead by a clock that runs fast, or
    // by a camera, is no less quiet than one dated long ago.
    return iModified != kMissing && qAbs(iModified - iListedAt) < tick();
}

PictureFile PictureFolder::fileForPage(const int &_iPage) const
{
    if (listFiles.isEmpty())
        return PictureFile();
    // The separator is added even when the folder ends with one.
    return PictureFile(sFilePath + "/" + listFiles.at(_iPage % listFiles.size()));
}

qint64 PictureFolder::modified(const QString &_sFilePath)
{
    if (!isFolderName(_sFilePath))
        return kMissing;
    const QFileInfo info(_sFilePath);
    if (!info.exists())
        return kMissing;
    return info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}
