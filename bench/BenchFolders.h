#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// The picture folders that the benchmarks show, made at run time in a temporary folder of
// their own, which goes with this object.
class BenchFolders
{
public:
    // One kind of folder the book can show.
    struct Folder {
        QString sName;
        // Empty for generated pages.
        QString sPath;
    };
    enum class Kind {
        // No folder: generated pages.
        Generated,
        // Four 6000 x 4000 JPEGs with grain, about 8.8 MB each, like a camera's.
        GrainyJpeg,
        // Four 4000 x 3000 PNGs with grain.
        Png,
        // Four smooth 6000 x 4000 JPEGs, which decode in a fifth of the time.
        SmoothJpeg,
        // 20,000 small JPEGs.
        ManyFiles,
    };

    // The folders of _vKinds in that order, made now; empty, with a line on standard error,
    // when one could not be made.
    std::vector<Folder> make(const std::vector<Kind> &_vKinds);
    // A path of _sName in the temporary folder; empty when that could not be made.
    QString path(const QString &_sName) const;

    // The median time of a plain full decode, QImage::load, of _folder's pictures; -1 when it
    // has none.
    static double plainDecodeMs(const Folder &_folder);
    // Four pictures of _size in _sPath, photos with grain or smooth gradients.
    static bool makePictures(const QString &_sPath, const QSize &_size, const char *_pSuffix,
                             const bool &_bGrain);
    // A folder of _iFiles names, each a hard link to one of a few small JPEGs: a folder of
    // that many pictures that takes the room of a few.
    static bool makeLinked(const QString &_sPath, const int &_iFiles);

private:
    Folder make(const Kind &_kind);
    // A folder of _iFiles small JPEG files, each its own name.
    static bool makeSmallFiles(const QString &_sPath, const int &_iFiles);

    QTemporaryDir dir;
};
