#include "book/pictures/PictureFolder.h"

#include "platform/SaverPlatform.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <atomic>
#include <limits>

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
constexpr qint64 kWhole = std::numeric_limits<qint64>::max();

std::atomic<qint64> iTreeCheckMs(PictureFolder::kTreeCheckMs);

bool lessIgnoringCase(const QString &_sA, const QString &_sB)
{
    return _sA.compare(_sB, Qt::CaseInsensitive) < 0;
}

bool isPictureName(const QString &_sName, const QSet<QString> &_setSuffixes)
{
    const int iDot = _sName.lastIndexOf(QLatin1Char('.'));
    return iDot >= 0 && _setSuffixes.contains(_sName.mid(iDot + 1).toLower());
}

// The pictures among the plain files directly in _sFolder, without hidden ones, sorted by name
// ignoring case.
QStringList pictureNames(const QString &_sFolder, const QSet<QString> &_setSuffixes)
{
    // One name at a time, keeping only the names: QDir's own list holds a file's whole
    // description for every entry until it is sorted, half a KiB each.
    QStringList listNames;
    QDirIterator entries(_sFolder, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        const QString sName = entries.fileName();
        if (isPictureName(sName, _setSuffixes))
            listNames << sName;
    }
    std::stable_sort(listNames.begin(), listNames.end(), lessIgnoringCase);
    return listNames;
}
QSet<QString> toSet(const QStringList &_list)
{
    return QSet<QString>(_list.begin(), _list.end());
}
} // namespace

PictureFolder::Scope PictureFolder::Scope::of(const SaverSettings &_settings)
{
    return Scope{_settings.sFilePath, _settings.bSubfolders, _settings.bAllFormats};
}

bool PictureFolder::Scope::operator==(const Scope &_other) const
{
    return sFilePath == _other.sFilePath && bSubfolders == _other.bSubfolders &&
           bAllFormats == _other.bAllFormats;
}

PictureFolder::PictureFolder(const QString &_sFilePath) : PictureFolder(Scope{_sFilePath}) {}

PictureFolder::PictureFolder(const Scope &_scope) : PictureFolder(_scope, false) {}

PictureFolder PictureFolder::begun(const Scope &_scope)
{
    return PictureFolder(_scope, true);
}

PictureFolder::PictureFolder(const Scope &_scope, const bool &_bBegunOnly)
    : scope(_scope), bListed(true), setSuffixes(toSet(pictureSuffixes(_scope.bAllFormats))),
      iListedAt(QDateTime::currentMSecsSinceEpoch()), iCheckedAt(iListedAt)
{
    if (!isFolderName(scope.sFilePath))
        return;
    QString sCanonical;
    if (scope.bSubfolders) {
        sCanonical = QFileInfo(scope.sFilePath).canonicalFilePath();
        setSeen.insert(sCanonical);
    }
    vecPending.push_back(Pending{QString(), sCanonical});
    if (!_bBegunOnly)
        listMore(kWhole);
}

QStringList PictureFolder::imageFiles(const QString &_sFilePath)
{
    if (!isFolderName(_sFilePath))
        return QStringList();
    return pictureNames(_sFilePath, toSet(pictureSuffixes(false)));
}

bool PictureFolder::isFolderName(const QString &_sFilePath)
{
    return !_sFilePath.isEmpty() && !_sFilePath.contains(QChar(0));
}

QStringList PictureFolder::pictureSuffixes(const bool &_bAllFormats)
{
    QStringList listSuffixes{"bmp", "gif", "jpg", "jpeg", "png"};
    if (!_bAllFormats)
        return listSuffixes;
    QStringList listFound;
    for (const QByteArray &sFormat : QImageReader::supportedImageFormats())
        listFound << QString::fromLatin1(sFormat).toLower();
    const QMimeDatabase mimes;
    for (const QByteArray &sMime : QImageReader::supportedMimeTypes())
        listFound << mimes.mimeTypeForName(QString::fromLatin1(sMime)).suffixes();
    listFound << SaverPlatform::systemPictureSuffixes();
    // PostScript is read by running Ghostscript on the file: no program is started for a
    // picture.
    for (const QString &sSuffix : listFound)
        if (!sSuffix.startsWith("eps", Qt::CaseInsensitive) &&
            !sSuffix.startsWith("ps", Qt::CaseInsensitive) &&
            !listSuffixes.contains(sSuffix, Qt::CaseInsensitive))
            listSuffixes << sSuffix.toLower();
    return listSuffixes;
}

void PictureFolder::setTreeCheckMs(const qint64 &_iMs)
{
    iTreeCheckMs = _iMs;
}

bool PictureFolder::listMore(const qint64 &_iBudgetMs)
{
    QElapsedTimer timer;
    timer.start();
    // One folder at least, so that every step moves on.
    if (!isComplete())
        do
            listNext();
        while (!isComplete() && timer.elapsed() < _iBudgetMs);
    iListingMs += timer.elapsed();
    if (isComplete())
        setSeen.clear();
    return isComplete();
}

void PictureFolder::listNext()
{
    const Pending folder = vecPending.back();
    vecPending.pop_back();
    if (scope.bSubfolders) {
        listTreeFolder(folder);
        return;
    }
    vecListed.push_back(Listed{scope.sFilePath, modified(scope.sFilePath)});
    listFiles = pictureNames(scope.sFilePath, setSuffixes);
    const qint64 iModified = vecListed.back().iModified;
    if (iModified != kMissing && qAbs(iModified - iListedAt) < tick(iModified))
        iRacyTick = tick(iModified);
}

void PictureFolder::listTreeFolder(const Pending &_folder)
{
    const QString sPath =
        _folder.sRelative.isEmpty() ? scope.sFilePath : scope.sFilePath + "/" + _folder.sRelative;
    const qint64 iModified = modified(sPath);
    vecListed.push_back(Listed{sPath, iModified});
    if (iModified != kMissing &&
        qAbs(iModified - QDateTime::currentMSecsSinceEpoch()) < tick(iModified))
        iRacyTick = qMax(iRacyTick, tick(iModified));
    const QString sPrefix = _folder.sRelative.isEmpty() ? QString() : _folder.sRelative + "/";
    QStringList listNames;
    QStringList listFolders;
    QStringList listLinks;
    // Hidden entries are left out by not asking for them.
    QDirIterator entries(sPath, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString sName = entries.fileName();
        if (!info.isDir()) {
            if (isPictureName(sName, setSuffixes))
                listNames << sName;
        } else if (!isSkippedFolder(sName))
            (info.isSymLink() ? listLinks : listFolders) << sName;
    }
    std::stable_sort(listNames.begin(), listNames.end(), lessIgnoringCase);
    for (const QString &sName : qAsConst(listNames))
        listFiles << sPrefix + sName;
    // A folder reached both in its place and through a link is listed in its place; one
    // reached through several links, at the first.
    std::vector<Pending> vecSubfolders;
    for (const QString &sName : qAsConst(listFolders))
        vecSubfolders.push_back(Pending{sPrefix + sName, _folder.sCanonical + "/" + sName});
    std::stable_sort(listLinks.begin(), listLinks.end(), lessIgnoringCase);
    for (const QString &sName : qAsConst(listLinks))
        vecSubfolders.push_back(
            Pending{sPrefix + sName, QFileInfo(sPath + "/" + sName).canonicalFilePath()});
    vecSubfolders.erase(std::remove_if(vecSubfolders.begin(), vecSubfolders.end(),
                                       [this](const Pending &_sub) {
                                           if (_sub.sCanonical.isEmpty() ||
                                               setSeen.contains(_sub.sCanonical))
                                               return true;
                                           setSeen.insert(_sub.sCanonical);
                                           return false;
                                       }),
                        vecSubfolders.end());
    std::stable_sort(vecSubfolders.begin(), vecSubfolders.end(),
                     [](const Pending &_a, const Pending &_b) {
                         return lessIgnoringCase(_b.sRelative, _a.sRelative);
                     });
    vecPending.insert(vecPending.end(), vecSubfolders.begin(), vecSubfolders.end());
}

bool PictureFolder::isSkippedFolder(const QString &_sName)
{
    // Thumbnails and system folders that NAS boxes and Windows leave among the pictures.
    for (const char *pName : {"@eaDir", ".thumbnails", "$RECYCLE.BIN", "System Volume Information"})
        if (_sName.compare(QLatin1String(pName), Qt::CaseInsensitive) == 0)
            return true;
    return _sName.startsWith(QLatin1Char('.'));
}

bool PictureFolder::isCurrent(const QString &_sFilePath) const
{
    return isCurrent(Scope{_sFilePath});
}

bool PictureFolder::isCurrent(const Scope &_scope) const
{
    if (!isOf(_scope) || !isComplete() || iRacyTick > 0)
        return false;
    // Adding, removing or renaming a name moves the folder's own modification time.
    return !hasChanged();
}

bool PictureFolder::isWorthListing(const QString &_sFilePath) const
{
    return isWorthListing(Scope{_sFilePath});
}

bool PictureFolder::isWorthListing(const Scope &_scope) const
{
    if (!isOf(_scope) || !isComplete())
        return true;
    const qint64 iNow = QDateTime::currentMSecsSinceEpoch();
    if (iNow < iListedAt + (1 + kListingRest) * iListingMs)
        return false;
    if (scope.bSubfolders) {
        if (iNow < iCheckedAt + iTreeCheckMs)
            return false;
        iCheckedAt = iNow;
    }
    if (hasChanged())
        return true;
    return iRacyTick > 0 && iNow - iListedAt > iRacyTick;
}

bool PictureFolder::hasChanged() const
{
    return std::any_of(vecListed.begin(), vecListed.end(), [](const Listed &_listed) {
        return modified(_listed.sPath) != _listed.iModified;
    });
}

qint64 PictureFolder::tick(const qint64 &_iModified)
{
    // A time in whole seconds suggests a clock that keeps no more.
    return _iModified % 1000 == 0 ? kCoarseTickMs : kFineTickMs;
}

bool PictureFolder::isKnown(const int &_iPage) const
{
    return isComplete() || _iPage < listFiles.size();
}

PictureFile PictureFolder::fileForPage(const int &_iPage) const
{
    if (listFiles.isEmpty())
        return PictureFile();
    // The separator is added even when the folder ends with one.
    return PictureFile(scope.sFilePath + "/" + listFiles.at(_iPage % listFiles.size()));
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
