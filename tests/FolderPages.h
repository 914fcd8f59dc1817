#pragma once

#include "settings/model/SaverSettings.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Folders of one-colour pictures made at test time, and checks of the pages a book makes of
// them: each picture has a palette colour of its own, so a page tells which file it shows.
namespace FolderPages
{

// Marks a page that must be the generated page with its number.
extern const QString kNumbered;
// Five numbered pages: what a book shows without pictures.
QStringList numberedPages();

// A colour far from white, black and from every other colour of the palette.
QColor paletteColor(const int &_iIndex);
// Within a small distance in every channel, as a picture of that colour shows on a page.
bool isNear(const QColor &_actual, const QColor &_expected);
QString describe(const QColor &_color);
// The colour at a place given as fractions of the width and height.
QColor pixelAt(const QImage &_image, const double &_dX, const double &_dY);

// Makes the entries of a folder: a name ending in "/" is a folder, a picture name becomes a
// picture of one colour (palette colour _iFirstColour plus its index in _names), anything
// else some text.
void makeEntries(const QString &_sFolder, const QStringList &_names, const int &_iFirstColour = 0);
// Checks that the pages of a book on _sFolder show, in turn, the pictures named in
// _expectedPages (made by makeEntries from _names) or the numbered page.
void checkPages(const QString &_sFolder, const QStringList &_names,
                const QStringList &_expectedPages);
// The same for a book with _settings.
void checkPages(const SaverSettings &_settings, const QStringList &_names,
                const QStringList &_expectedPages);

} // namespace FolderPages
