#include "FolderHint.h"

#include <QFileInfo>

QString FolderHint::forFolder(const PictureFolder::Scope &_scope)
{
    // An empty folder is the user's choice of numbered pages.
    if (_scope.sFilePath.isEmpty())
        return QString();
    if (!QFileInfo(_scope.sFilePath).isDir())
        return "No such folder: the pages show numbers.";
    // The book's own listing, so that the hint and the pages agree; a tree only as far as its
    // first picture.
    PictureFolder folder = PictureFolder::begun(_scope);
    bool bWhole = false;
    while (folder.files().isEmpty() && !bWhole)
        bWhole = folder.listMore(PictureFolder::kListingStepMs);
    if (folder.files().isEmpty())
        return "No pictures in this folder: the pages show numbers.";
    return QString();
}
