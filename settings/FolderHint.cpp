#include "FolderHint.h"

#include "book/PictureFolder.h"

#include <QFileInfo>

QString FolderHint::forFolder(const QString &_sFolder)
{
    // An empty folder is the user's choice of numbered pages.
    if (_sFolder.isEmpty())
        return QString();
    if (!QFileInfo(_sFolder).isDir())
        return "No such folder: the pages show numbers.";
    // The book's own listing, so that the hint and the pages agree.
    if (PictureFolder::imageFiles(_sFolder).isEmpty())
        return "No pictures in this folder: the pages show numbers.";
    return QString();
}
