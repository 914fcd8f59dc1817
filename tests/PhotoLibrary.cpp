#include "PhotoLibrary.h"

#include "FolderPages.h"
#include "PictureFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace PhotoLibrary
{

const QString kPictures = "pictures";

namespace
{

// The photo of colour _iColour, made once and linked from then on.
bool linkPhoto(const QString &_sParent, const QString &_sPath, const int &_iColour)
{
    const QString sOriginal = QString("%1/colour-%2.png").arg(_sParent).arg(_iColour);
    if (!QFile::exists(sOriginal) &&
        !PictureFixtures::writeSolid(sOriginal, QSize(40, 60), FolderPages::paletteColor(_iColour)))
        return false;
    return ::link(QFile::encodeName(sOriginal).constData(),
                  QFile::encodeName(_sPath).constData()) == 0;
}

bool linkPhotos(const QString &_sParent, const QString &_sFolder, const int &_iCount, int &_iMade)
{
    if (!QDir().mkpath(_sFolder))
        return false;
    for (int i = 0; i < _iCount; ++i, ++_iMade)
        if (!linkPhoto(_sParent, QString("%1/IMG_%2.png").arg(_sFolder).arg(i, 4, 10, QChar('0')),
                       _iMade % kColours))
            return false;
    return true;
}

} // namespace

bool makeShare(const QString &_sParent, const int &_iFolders, const int &_iPerFolder)
{
    int iMade = 0;
    for (int i = 0; i < _iFolders; ++i)
        if (!linkPhotos(_sParent,
                        QString("%1/%2/%3/event-%4")
                            .arg(_sParent, kPictures)
                            .arg(2000 + i / 10)
                            .arg(i % 10, 2, 10, QChar('0')),
                        _iPerFolder, iMade))
            return false;
    return true;
}

bool makeBranch(const QString &_sParent, const int &_iPhotos, const int &_iEmpty)
{
    const QString sFolder = _sParent + "/" + kPictures;
    int iMade = 0;
    if (!linkPhotos(_sParent, sFolder, _iPhotos, iMade))
        return false;
    // The kernel's own call: QDir::mkdir looks at the parent first, 100,000 times over.
    for (int i = 0; i < _iEmpty; ++i)
        if (::mkdir(QFile::encodeName(QString("%1/empty-%2").arg(sFolder).arg(i, 6, 10, QChar('0')))
                        .constData(),
                    0755) != 0)
            return false;
    return true;
}

bool makeQuiet(const QString &_sParent)
{
    const timeval minuteAgo{::time(nullptr) - 60, 0};
    const timeval times[2] = {minuteAgo, minuteAgo};
    const QString sLibrary = _sParent + "/" + kPictures;
    bool bDated = ::utimes(QFile::encodeName(sLibrary).constData(), times) == 0;
    QDirIterator folders(sLibrary, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        bDated = ::utimes(QFile::encodeName(folders.next()).constData(), times) == 0 && bDated;
    return bDated;
}

bool makeLinkToRoot(const QString &_sParent)
{
    const QString sFolder = _sParent + "/" + kPictures;
    int iMade = 0;
    return linkPhotos(_sParent, sFolder + "/2019", kColours / 2, iMade) &&
           linkPhotos(_sParent, sFolder + "/2020", kColours - kColours / 2, iMade) &&
           QFile::link("/", sFolder + "/root");
}

QString scratchTemplate()
{
    const QFileInfo memory("/dev/shm");
    return (memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath()) +
           "/pavona-library-XXXXXX";
}

bool isPhoto(const QColor &_color)
{
    for (int i = 0; i < kColours; ++i)
        if (FolderPages::isNear(_color, FolderPages::paletteColor(i)))
            return true;
    return false;
}

} // namespace PhotoLibrary
