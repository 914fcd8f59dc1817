#pragma once

#include "PictureFile.h"

#include <QString>
#include <QStringList>

// The pictures of an image folder as listed at one moment: which files they are, in which
// order, and which of them a page shows. Listing a large folder takes long, so a listing is
// kept for as long as the folder has not changed, and made again only after a rest several
// times as long as it took. It holds the names alone.
class PictureFolder
{
public:
    PictureFolder() = default;
    // Lists _sFilePath now.
    explicit PictureFolder(const QString &_sFilePath);

    // The plain files directly in the folder whose names end in .bmp, .gif, .jpg, .jpeg or
    // .png in any case, without hidden files, sorted by name ignoring case.
    static QStringList imageFiles(const QString &_sFilePath);
    // Whether _sFilePath can name a folder at all: not empty, which would be the working
    // folder, and without a NUL character, which no file system takes.
    static bool isFolderName(const QString &_sFilePath);

    QStringList files() const { return listFiles; }
    // Whether this listing still stands for the folder _sFilePath: the same path, and no
    // name added, removed or renamed there since.
    bool isCurrent(const QString &_sFilePath) const;
    // The file that page _iPage shows: file _iPage modulo their number; invalid when there
    // are none.
    PictureFile fileForPage(const int &_iPage) const;
    // Whether listing the folder again now would tell more, and is due: it has changed since,
    // or it had changed within one tick of its clock from this listing, so that only a new
    // one can be trusted; and several times as long as this listing took have passed since.
    // Another folder is always worth listing.
    bool isWorthListing(const QString &_sFilePath) const;

private:
    static qint64 modified(const QString &_sFilePath);
    qint64 tick() const;
    bool isRacy() const;

    QString sFilePath;
    QStringList listFiles;
    bool bListed = false;
    qint64 iModified = -1;
    qint64 iListedAt = 0;
    qint64 iListingMs = 0;
};
