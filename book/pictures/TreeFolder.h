#pragma once

#include <QString>

#include <memory>
#include <vector>

// One folder of a picture tree, opened once and read once. A folder below is opened through
// the one that holds it, so that walking a tree on a share asks the server once for each name
// and never again for the path above it; the time and identity that the open brought are
// taken without asking again. A folder on a file system of the kernel's own (proc, sysfs,
// devtmpfs and their kind) is no picture folder and is not opened.
class TreeFolder
{
public:
    enum class Kind {
        File,
        Folder,
        // A link that leads to a folder.
        FolderLink,
        // A FIFO, a device, a socket, a link leading nowhere.
        Other,
    };
    struct Entry {
        QString sName;
        Kind kind;
    };
    // The same folder whatever path leads to it: device and file number, where the system
    // tells them; a path alone does not.
    struct Identity {
        quint64 iDevice = 0;
        quint64 iInode = 0;
        bool isKnown() const { return iDevice != 0 || iInode != 0; }
        bool operator<(const Identity &_other) const;
    };
    static constexpr qint64 kMissing = -1;

    // Opens the folder at _sPath; null when it cannot be opened or is a kernel file system.
    static std::shared_ptr<const TreeFolder> open(const QString &_sPath);
    // Opens the folder _sName inside this one, whose path is then _sPath; a link is followed.
    std::shared_ptr<const TreeFolder> open(const QString &_sName, const QString &_sPath) const;
    ~TreeFolder();
    TreeFolder(const TreeFolder &) = delete;
    TreeFolder &operator=(const TreeFolder &) = delete;

    QString path() const { return sPath; }
    // The modification time when it was opened, in ms since the epoch.
    qint64 modified() const { return iModified; }
    Identity identity() const { return id; }
    // The entries not hidden (names starting with a dot), in no order. Files and folders are
    // told by the listing itself where the file system says; only links, and entries of a
    // listing that does not say, are looked at one by one.
    std::vector<Entry> entries() const;
    // The modification time of the entry _sName now, links followed; kMissing when it is not
    // there.
    qint64 modifiedAt(const QString &_sName) const;

private:
    TreeFolder() = default;
    bool take(const int &_iFd, const QString &_sPath, const quint64 &_iParentDevice);
    // The kind of the entry _pName as the listing told it (_iType, a dirent type), looked at
    // further only for a link or where the listing did not tell.
    Kind kindAt(const char *_pName, const unsigned char &_iType) const;

    QString sPath;
    qint64 iModified = kMissing;
    Identity id;
    int iFd = -1;
};
