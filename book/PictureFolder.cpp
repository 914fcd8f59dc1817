#include "PictureFolder.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace
{
// File systems keep modification times on a clock of their own: two seconds on FAT, whole
// seconds on some others, a kernel tick of a few milliseconds on the rest. A folder changed
// within one tick before it was listed may change again without its time moving, so such a
// listing is not kept.
constexpr qint64 kCoarseTickMs = 2000;
constexpr qint64 kFineTickMs = 100;
constexpr qint64 kMissing = -1;
// A listing of a large folder costs; the next one waits this many times as long, so that a
// folder that keeps changing takes at most a small share of a core.
constexpr qint64 kListingRest = 8;

bool isPictureName(const QString &_sName)
{
    for (const char *pSuffix : {".bmp", ".gif", ".jpg", ".jpeg", ".png"})
        if (_sName.endsWith(QLatin1String(pSuffix), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

PictureFolder::PictureFolder(const QString &_sFilePath)
    : sFilePath(_sFilePath), bListed(true), iModified(modified(_sFilePath)),
      iListedAt(QDateTime::currentMSecsSinceEpoch())
{
    QElapsedTimer timer;
    timer.start();
    listFiles = imageFiles(sFilePath);
    iListingMs = timer.elapsed();
}

QStringList PictureFolder::imageFiles(const QString &_sFilePath)
{
    if (!isFolderName(_sFilePath))
        return QStringList();
    // One name at a time, keeping only the names: QDir's own list holds a file's whole
    // description for every entry until it is sorted, half a KiB each.
    QStringList listNames;
    QDirIterator entries(_sFilePath, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        const QString sName = entries.fileName();
        if (isPictureName(sName))
            listNames << sName;
    }
    std::stable_sort(listNames.begin(), listNames.end(),
                     [](const QString &_sA, const QString &_sB) {
                         return _sA.compare(_sB, Qt::CaseInsensitive) < 0;
                     });
    return listNames;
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
    if (!bListed || _sFilePath != sFilePath)
        return true;
    if (QDateTime::currentMSecsSinceEpoch() < iListedAt + (1 + kListingRest) * iListingMs)
        return false;
    if (modified(sFilePath) != iModified)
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
