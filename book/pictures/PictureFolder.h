#pragma once

#include "book/pictures/PictureFile.h"
#include "book/pictures/TreeFolder.h"
#include "settings/model/SaverSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

// The pictures of an image folder as listed at one moment: which files they are, in which
// order, and which of them a page shows. Listing a large folder takes long, so a listing is
// kept for as long as the folder has not changed, and made again only after a rest several
// times as long as it took. It holds the names alone, relative to the folder.
//
// With sub-folders, the tree is listed one folder at a time in the order its pictures come,
// so that the first pages are known, and final, long before the last folder is listed. Every
// folder and file is looked at once in a listing: a folder is opened through the one that
// holds it, and only links are looked at beyond what the listing tells. Not entered: hidden,
// thumbnail and system folders, kernel file systems (proc, sysfs...), a folder already listed
// under another path, and a link to a folder that holds the chosen one (`/`, the home folder),
// which would list the disk. Whether the tree changed is told by the modification times of its
// folders, looked at no more often than an interval: a library on a share gives no change
// notices, and one watch per folder would run into the per-user limit of the kernel's. A tree
// whose listing took long is listed again instead, a step at a time, which weighs no more.
class PictureFolder
{
public:
    // What a listing is made of: the folder and which of its files are pictures.
    struct Scope {
        QString sFilePath;
        bool bSubfolders = false;
        bool bAllFormats = false;
        static Scope of(const SaverSettings &_settings);
        bool operator==(const Scope &_other) const;
        bool operator!=(const Scope &_other) const { return !(*this == _other); }
    };

    // How often a tree is looked at for changes by default: a picture added or removed then
    // shows, or stops showing, within a minute, turns and listing included.
    static constexpr qint64 kTreeCheckMs = 30000;

    PictureFolder() = default;
    // Lists _scope now, whole.
    explicit PictureFolder(const Scope &_scope);
    // A listing of _scope begun, with nothing listed yet: listMore() goes on with it.
    static PictureFolder begun(const Scope &_scope);

    // The plain files directly in the folder whose names end in .bmp, .gif, .jpg, .jpeg or
    // .png in any case, without hidden files, sorted by name ignoring case.
    static QStringList imageFiles(const QString &_sFilePath);
    // Whether _sFilePath can name a folder at all: not empty, which would be the working
    // folder, and without a NUL character, which no file system takes.
    static bool isFolderName(const QString &_sFilePath);
    // The name endings, in lower case, that count as pictures: the five, or with
    // _bAllFormats every format that the installed image plugins and the system's decoders
    // read.
    static QStringList pictureSuffixes(const bool &_bAllFormats);
    // Sets how often a tree is looked at for changes, for every listing; for tests.
    static void setTreeCheckMs(const qint64 &_iMs);

    // The budget that the book and the dialog give each listMore(): short, so that what they
    // do between steps (make the pages known so far, answer the user) is never held up long.
    static constexpr qint64 kListingStepMs = 20;

    // Lists folders of the tree for about _iBudgetMs; true once the whole tree is listed.
    bool listMore(const qint64 &_iBudgetMs);
    bool isComplete() const { return vecPending.empty(); }
    // Whether this is a listing, whole or begun, of _scope.
    bool isOf(const Scope &_scope) const { return bListed && scope == _scope; }

    QStringList files() const { return listFiles; }
    // The folders listed so far.
    int listedFolders() const { return int(vecListed.size()); }
    // Whether this listing still stands for _scope: the same, listed whole, and no name
    // added, removed or renamed there since.
    bool isCurrent(const Scope &_scope) const;
    // Whether page _iPage's file is final: always once the listing is whole; before, for the
    // pages of the files listed so far, which come first whatever is listed after them.
    bool isKnown(const int &_iPage) const;
    // The file that page _iPage shows: file _iPage modulo their number, of those listed so far
    // while the listing goes on; invalid when there are none.
    PictureFile fileForPage(const int &_iPage) const;
    // Whether listing the folder again now would tell more, and is due: it has changed since,
    // or it had changed within one tick of its clock from this listing, so that only a new
    // one can be trusted; and several times as long as this listing took have passed since.
    // A tree is looked at no more often than every setTreeCheckMs(). Another folder is always
    // worth listing.
    bool isWorthListing(const Scope &_scope) const;

private:
    // A folder of the tree: where it is, and how it is known among the folders met (its path
    // in the chosen folder, or where it leads once links are followed); opened
    // through the folder that holds it, null for the chosen folder itself.
    struct Pending {
        QString sRelative;
        QString sCanonical;
        std::shared_ptr<const TreeFolder> pParent;
        QString sName;
        int iParentListed = -1;
    };
    // A folder listed: the one that holds it (its place in vecListed, -1 for none), its name
    // there, its modification time then, and whether folders inside it were listed too.
    struct Listed {
        int iParent;
        QString sName;
        qint64 iModified;
        bool bHolds = false;
    };

    explicit PictureFolder(const Scope &_scope, const bool &_bBegunOnly);
    static qint64 tick(const qint64 &_iModified);
    static bool isSkippedFolder(const QString &_sName);
    void listNext();
    void listTreeFolder(const Pending &_folder);
    void noteListed(const Pending &_folder, const qint64 &_iModified);
    bool isAboveChosen(const QString &_sCanonical);
    // Where the chosen folder leads, links followed, with a separator at its end.
    QString chosenCanonical();
    // How a folder that a link leads to is known among those met.
    QString seenAs(const QString &_sCanonical);
    bool hasChanged() const;

    Scope scope;
    QStringList listFiles;
    bool bListed = false;
    // The name endings of pictures, in lower case.
    QSet<QString> setSuffixes;
    // Folders still to list, the next one last.
    std::vector<Pending> vecPending;
    // The folders met so far, once links are followed; only while listing.
    QSet<QString> setSeen;
    std::set<TreeFolder::Identity> setSeenIds;
    // Where the chosen folder leads, links followed, once a link has needed it.
    QString sChosenCanonical;
    std::vector<Listed> vecListed;
    // The longest tick among the folders changed within one tick of their listing; 0 when none.
    qint64 iRacyTick = 0;
    qint64 iListedAt = 0;
    qint64 iListingMs = 0;
    mutable qint64 iCheckedAt = 0;
};
