#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Photo libraries made at test time as people keep them, each under a folder "pictures" of
// the folder given: its photos are small pictures of the first kColours palette colours
// (FolderPages), hard links to one file each, so that thousands are made in a moment.
namespace PhotoLibrary
{

constexpr int kColours = 6;
extern const QString kPictures;

// _iFolders folders of _iPerFolder photos each, two levels deep (ten folders a group), as a
// camera's years and events.
bool makeShare(const QString &_sParent, const int &_iFolders, const int &_iPerFolder);
// _iPhotos photos beside _iEmpty empty folders.
bool makeBranch(const QString &_sParent, const int &_iPhotos, const int &_iEmpty);
// kColours photos in two folders, and a link "root" to `/` among them.
bool makeLinkToRoot(const QString &_sParent);
// Dates every folder of the library under _sParent a minute back, as a library that has been
// quiet since: a folder changed within a tick of its listing is listed again after it.
bool makeQuiet(const QString &_sParent);
// A template for QTemporaryDir in memory where the system has such a folder: 100,000 folders
// are removed there in a moment, where a busy disk takes minutes.
QString scratchTemplate();
// Whether a colour on a page is one of the library's photos.
bool isPhoto(const QColor &_color);

} // namespace PhotoLibrary
