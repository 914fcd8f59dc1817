#include "book/pictures/TreeFolder.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <tuple>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace
{
#ifndef Q_OS_WIN
// File systems made by the kernel of its own state: thousands of names, files that never end
// or block a reader, and none of them a picture.
const char *const kKernelFileSystems[] = {
    "proc",      "sysfs",       "devtmpfs", "devpts",    "cgroup",     "cgroup2", "debugfs",
    "tracefs",   "securityfs",  "pstore",   "bpf",       "configfs",   "fusectl", "mqueue",
    "hugetlbfs", "binfmt_misc", "efivarfs", "selinuxfs", "rpc_pipefs", "nsfs",    "autofs"};

// Whether the device _iDevice is mounted with a kernel file system, by the mount table: a
// devtmpfs tells the same type as any tmpfs to statfs().
bool isKernelDevice(const quint64 &_iDevice)
{
    QFile table("/proc/self/mountinfo");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray sDevice =
        QByteArray::number(major(_iDevice)) + ':' + QByteArray::number(minor(_iDevice));
    for (const QByteArray &sLine : table.readAll().split('\n')) {
        // "id parent major:minor root mount-point options ... - type source options"
        const QList<QByteArray> fields = sLine.split(' ');
        const int iSeparator = fields.indexOf("-");
        if (fields.size() < 3 || fields.at(2) != sDevice || iSeparator < 0 ||
            iSeparator + 1 >= fields.size())
            continue;
        for (const char *pType : kKernelFileSystems)
            if (fields.at(iSeparator + 1) == pType)
                return true;
        return false;
    }
    return false;
}

qint64 milliseconds(const struct statx_timestamp &_time)
{
    return qint64(_time.tv_sec) * 1000 + _time.tv_nsec / 1000000;
}

// What the last look at the file behind _iFd (and _pName inside it) brought, without asking
// a server again: a share's attributes are fresh from the look that just found the name.
bool lookedAt(const int &_iFd, const char *_pName, const int &_iFlags, struct statx &_info)
{
    return ::statx(_iFd, _pName, _iFlags | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MTIME | STATX_INO,
                   &_info) == 0;
}

TreeFolder::Kind kindOf(const mode_t &_iMode, const bool &_bLink)
{
    if (S_ISREG(_iMode))
        return TreeFolder::Kind::File;
    if (S_ISDIR(_iMode))
        return _bLink ? TreeFolder::Kind::FolderLink : TreeFolder::Kind::Folder;
    return TreeFolder::Kind::Other;
}
#endif
} // namespace

bool TreeFolder::Identity::operator<(const Identity &_other) const
{
    return std::tie(iDevice, iInode) < std::tie(_other.iDevice, _other.iInode);
}

TreeFolder::~TreeFolder()
{
#ifndef Q_OS_WIN
    if (iFd >= 0)
        ::close(iFd);
#endif
}

#ifndef Q_OS_WIN

std::shared_ptr<const TreeFolder> TreeFolder::open(const QString &_sPath)
{
    std::shared_ptr<TreeFolder> pFolder(new TreeFolder);
    const int iOpenedFd = ::open(QFile::encodeName(_sPath).constData(),
                                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (!pFolder->take(iOpenedFd, _sPath, 0))
        return nullptr;
    return pFolder;
}

std::shared_ptr<const TreeFolder> TreeFolder::open(const QString &_sName,
                                                   const QString &_sPath) const
{
    std::shared_ptr<TreeFolder> pFolder(new TreeFolder);
    const int iInnerFd = ::openat(iFd, QFile::encodeName(_sName).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (!pFolder->take(iInnerFd, _sPath, id.iDevice))
        return nullptr;
    return pFolder;
}

bool TreeFolder::take(const int &_iFd, const QString &_sPath, const quint64 &_iParentDevice)
{
    if (_iFd < 0)
        return false;
    iFd = _iFd;
    sPath = _sPath;
    struct statx info = {};
    if (!lookedAt(iFd, "", AT_EMPTY_PATH, info))
        return false;
    iModified = milliseconds(info.stx_mtime);
    id.iDevice = makedev(info.stx_dev_major, info.stx_dev_minor);
    id.iInode = info.stx_ino;
    // Only where a mount begins: the folders within one file system share its type.
    return id.iDevice == _iParentDevice || !isKernelDevice(id.iDevice);
}

std::vector<TreeFolder::Entry> TreeFolder::entries() const
{
    std::vector<Entry> vecEntries;
    // Read through the kernel's own call: the C library's fdopendir() asks the file system
    // once more whether this is a folder. The place in the listing moves on this handle,
    // which opening the folders inside does not look at.
    alignas(8) char buffer[32768];
    for (;;) {
        const long iRead = ::syscall(SYS_getdents64, iFd, buffer, sizeof buffer);
        if (iRead <= 0)
            break;
        for (long iAt = 0; iAt < iRead;) {
            const auto *pEntry = reinterpret_cast<const struct dirent64 *>(buffer + iAt);
            iAt += pEntry->d_reclen;
            const Kind kind = kindAt(pEntry->d_name, pEntry->d_type);
            if (pEntry->d_name[0] != '.' && kind != Kind::Other)
                vecEntries.push_back(Entry{QFile::decodeName(pEntry->d_name), kind});
        }
    }
    return vecEntries;
}

TreeFolder::Kind TreeFolder::kindAt(const char *_pName, const unsigned char &_iType) const
{
    if (_pName[0] == '.')
        return Kind::Other;
    unsigned char iType = _iType;
    // Only where the listing does not tell.
    if (iType == DT_UNKNOWN) {
        struct statx info = {};
        if (lookedAt(iFd, _pName, AT_SYMLINK_NOFOLLOW, info))
            iType = S_ISLNK(info.stx_mode) ? DT_LNK : IFTODT(info.stx_mode);
    }
    if (iType == DT_REG)
        return Kind::File;
    if (iType == DT_DIR)
        return Kind::Folder;
    struct statx info = {};
    if (iType == DT_LNK && lookedAt(iFd, _pName, 0, info))
        return kindOf(info.stx_mode, true);
    return Kind::Other;
}

qint64 TreeFolder::modifiedAt(const QString &_sName) const
{
    struct statx info = {};
    if (!lookedAt(iFd, QFile::encodeName(_sName).constData(), 0, info))
        return kMissing;
    return milliseconds(info.stx_mtime);
}

#else

// Windows has no handle to open a folder through; the path is looked up whole.
std::shared_ptr<const TreeFolder> TreeFolder::open(const QString &_sPath)
{
    std::shared_ptr<TreeFolder> pFolder(new TreeFolder);
    if (!pFolder->take(0, _sPath, 0))
        return nullptr;
    return pFolder;
}

std::shared_ptr<const TreeFolder> TreeFolder::open(const QString &, const QString &_sPath) const
{
    return open(_sPath);
}

bool TreeFolder::take(const int &, const QString &_sPath, const quint64 &)
{
    const QFileInfo info(_sPath);
    if (!info.isDir())
        return false;
    sPath = _sPath;
    iModified = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    return true;
}

std::vector<TreeFolder::Entry> TreeFolder::entries() const
{
    std::vector<Entry> vecEntries;
    // Hidden entries are left out by not asking for them.
    QDirIterator found(sPath, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (found.hasNext()) {
        found.next();
        const QFileInfo info = found.fileInfo();
        if (found.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (info.isDir())
            vecEntries.push_back(
                Entry{found.fileName(), info.isSymLink() ? Kind::FolderLink : Kind::Folder});
        else if (info.isFile())
            vecEntries.push_back(Entry{found.fileName(), Kind::File});
    }
    return vecEntries;
}

qint64 TreeFolder::modifiedAt(const QString &_sName) const
{
    const QFileInfo info(sPath + "/" + _sName);
    if (!info.exists())
        return kMissing;
    return info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
}

#endif
