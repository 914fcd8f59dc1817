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
// A listing of a large folder costs; the next one waits this many times as long, so that a
// folder that keeps changing takes at most a small share of a core.
constexpr qint64 kListingRest = 8;
constexpr qint64 kWhole = std::numeric_limits<qint64>::max();
constexpr qint64 kMissing = TreeFolder::kMissing;
// How the chosen folder is known among the folders met: no path leads to it.
const QString kChosen = QStringLiteral(":");
// A tree whose listing took longer is not looked at folder by folder for changes.
constexpr qint64 kLongListingMs = 1000;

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
    // Folders inside the chosen one are told apart by their paths there; where the chosen
    // folder leads is looked up only once a link needs it.
    if (scope.bSubfolders)
        setSeen.insert(kChosen);
    vecPending.push_back(Pending{QString(), kChosen, nullptr, QString(), -1});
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
    // Its endings are ps and eps, epsi, epsf; psd is Photoshop's.
    for (const QString &sSuffix : listFound)
        if (sSuffix.compare(QLatin1String("ps"), Qt::CaseInsensitive) != 0 &&
            !sSuffix.startsWith(QLatin1String("eps"), Qt::CaseInsensitive) &&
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
    if (isComplete()) {
        setSeen.clear();
        setSeenIds.clear();
    }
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
    const std::shared_ptr<const TreeFolder> pFolder = TreeFolder::open(scope.sFilePath);
    noteListed(folder, pFolder ? pFolder->modified() : kMissing);
    if (!pFolder)
        return;
    for (const TreeFolder::Entry &entry : pFolder->entries())
        if (entry.kind == TreeFolder::Kind::File && isPictureName(entry.sName, setSuffixes))
            listFiles << entry.sName;
    std::stable_sort(listFiles.begin(), listFiles.end(), lessIgnoringCase);
}

void PictureFolder::noteListed(const Pending &_folder, const qint64 &_iModified)
{
    if (_folder.iParentListed >= 0)
        vecListed.at(size_t(_folder.iParentListed)).bHolds = true;
    vecListed.push_back(Listed{_folder.iParentListed, _folder.sName, _iModified});
    if (_iModified != kMissing &&
        qAbs(_iModified - QDateTime::currentMSecsSinceEpoch()) < tick(_iModified))
        iRacyTick = qMax(iRacyTick, tick(_iModified));
}

void PictureFolder::listTreeFolder(const Pending &_folder)
{
    const QString sPath =
        _folder.sRelative.isEmpty() ? scope.sFilePath : scope.sFilePath + "/" + _folder.sRelative;
    const std::shared_ptr<const TreeFolder> pFolder =
        _folder.pParent ? _folder.pParent->open(_folder.sName, sPath) : TreeFolder::open(sPath);
    // The chosen folder is looked at again even when it cannot be listed now; a folder inside
    // comes and goes with its parent's time.
    if (!pFolder) {
        if (!_folder.pParent)
            noteListed(_folder, kMissing);
        return;
    }
    // A folder mounted again elsewhere, or reached through two links, is listed once.
    const TreeFolder::Identity id = pFolder->identity();
    if (id.isKnown() && !setSeenIds.insert(id).second)
        return;
    const int iListed = int(vecListed.size());
    noteListed(_folder, pFolder->modified());
    const QString sPrefix = _folder.sRelative.isEmpty() ? QString() : _folder.sRelative + "/";
    QStringList listNames;
    QStringList listFolders;
    QStringList listLinks;
    for (const TreeFolder::Entry &entry : pFolder->entries()) {
        if (entry.kind == TreeFolder::Kind::File) {
            if (isPictureName(entry.sName, setSuffixes))
                listNames << entry.sName;
        } else if (!isSkippedFolder(entry.sName))
            (entry.kind == TreeFolder::Kind::FolderLink ? listLinks : listFolders) << entry.sName;
    }
    std::stable_sort(listNames.begin(), listNames.end(), lessIgnoringCase);
    for (const QString &sName : qAsConst(listNames))
        listFiles << sPrefix + sName;
    // A folder reached both in its place and through a link is listed in its place; one
    // reached through several links, at the first.
    std::vector<Pending> vecSubfolders;
    for (const QString &sName : qAsConst(listFolders))
        vecSubfolders.push_back(
            Pending{sPrefix + sName, _folder.sCanonical + "/" + sName, pFolder, sName, iListed});
    std::stable_sort(listLinks.begin(), listLinks.end(), lessIgnoringCase);
    for (const QString &sName : qAsConst(listLinks)) {
        const QString sTarget = QFileInfo(sPath + "/" + sName).canonicalFilePath();
        if (!isAboveChosen(sTarget))
            vecSubfolders.push_back(
                Pending{sPrefix + sName, seenAs(sTarget), pFolder, sName, iListed});
    }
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

bool PictureFolder::isAboveChosen(const QString &_sCanonical)
{
    // Links to albums elsewhere are followed; one to a folder that holds the chosen folder
    // would list the whole disk, or the home folder, and loop back into the tree.
    if (_sCanonical.isEmpty())
        return true;
    const QString sFolder = _sCanonical.endsWith('/') ? _sCanonical : _sCanonical + "/";
    return chosenCanonical().startsWith(sFolder);
}

QString PictureFolder::chosenCanonical()
{
    if (sChosenCanonical.isEmpty()) {
        sChosenCanonical = QFileInfo(scope.sFilePath).canonicalFilePath();
        if (!sChosenCanonical.endsWith('/'))
            sChosenCanonical += '/';
    }
    return sChosenCanonical;
}

QString PictureFolder::seenAs(const QString &_sCanonical)
{
    // The chosen folder and those inside it by their paths there, as they are listed.
    if (_sCanonical + "/" == chosenCanonical())
        return kChosen;
    if (_sCanonical.startsWith(chosenCanonical()))
        return kChosen + "/" + _sCanonical.mid(chosenCanonical().size());
    return _sCanonical;
}

bool PictureFolder::isSkippedFolder(const QString &_sName)
{
    // Thumbnails and system folders that NAS boxes and Windows leave among the pictures.
    for (const char *pName : {"@eaDir", ".thumbnails", "$RECYCLE.BIN", "System Volume Information"})
        if (_sName.compare(QLatin1String(pName), Qt::CaseInsensitive) == 0)
            return true;
    return _sName.startsWith(QLatin1Char('.'));
}

bool PictureFolder::isCurrent(const Scope &_scope) const
{
    if (!isOf(_scope) || !isComplete() || iRacyTick > 0)
        return false;
    // Adding, removing or renaming a name moves the folder's own modification time.
    return !hasChanged();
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
        // Looking at every folder would hold the pages up as long; a listing made again in
        // steps does not.
        if (iListingMs > kLongListingMs)
            return true;
    }
    if (hasChanged())
        return true;
    return iRacyTick > 0 && iNow - iListedAt > iRacyTick;
}

bool PictureFolder::hasChanged() const
{
    // The folders in the order they were listed, each opened through the one that holds it,
    // as the listing did; the handles of the folders above the one looked at are kept.
    std::vector<std::pair<int, std::shared_ptr<const TreeFolder>>> vecOpen;
    for (size_t i = 0; i < vecListed.size(); ++i) {
        const Listed &listed = vecListed[i];
        while (!vecOpen.empty() && vecOpen.back().first != listed.iParent)
            vecOpen.pop_back();
        std::shared_ptr<const TreeFolder> pFolder;
        qint64 iModified = kMissing;
        if (listed.iParent < 0) {
            pFolder = isFolderName(scope.sFilePath) ? TreeFolder::open(scope.sFilePath) : nullptr;
            iModified = pFolder ? pFolder->modified() : kMissing;
        } else if (vecOpen.empty())
            // A folder above it is gone.
            return true;
        else if (listed.bHolds) {
            pFolder = vecOpen.back().second->open(listed.sName, QString());
            iModified = pFolder ? pFolder->modified() : kMissing;
        } else
            iModified = vecOpen.back().second->modifiedAt(listed.sName);
        if (iModified != listed.iModified)
            return true;
        if (pFolder)
            vecOpen.emplace_back(int(i), pFolder);
    }
    return false;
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
