#pragma once

#include "PictureFile.h"
#include "PictureFolder.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <vector>

// Lists the image folder and decodes the pictures of coming pages in the background, so
// that a page turn finds them ready. A listing is used while the folder is unchanged, and a
// picture only for a file that is still as it was when it was decoded; anything else is
// listed or decoded on the spot, as if nothing had been prepared.
class PicturePrefetcher
{
public:
    explicit PicturePrefetcher(const QSize &_sizeBound);
    // Stops after the picture being decoded and waits for it.
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher &) = delete;
    PicturePrefetcher &operator=(const PicturePrefetcher &) = delete;

    // The folder _sFilePath as it is now. Waits for a listing still being made.
    PictureFolder folder(const QString &_sFilePath);
    // The picture of _file scaled to fit the bound, in 32-bit RGB; null when the file cannot
    // be decoded. Waits for pictures still being prepared.
    QImage picture(const PictureFile &_file);
    // Starts listing the folder where it may have changed, and decoding the pictures that
    // it then gives the pages _vPages, in that order.
    void prefetch(const QString &_sFilePath, const std::vector<int> &_vPages);
    // Lists the folder again in the background when it has changed since the last listing
    // and nothing else is being done; cheap enough for every frame.
    void refresh(const QString &_sFilePath);

private:
    struct Prepared {
        PictureFile file;
        QImage picture;
    };
    struct Ahead {
        PictureFolder folder;
        std::vector<Prepared> vPrepared;
    };

    static Ahead decodeAhead(const PictureFolder &_known, const QString &_sFilePath,
                             const std::vector<int> &_vPages, const QSize &_sizeBound,
                             const std::atomic<bool> &_bCancel);
    static QImage decode(const QString &_sPath, const QSize &_sizeBound);
    void start(const QString &_sFilePath, const std::vector<int> &_vPages);
    void collect();
    bool find(const PictureFile &_file, QImage &_picture) const;

    QSize sizeBound;
    // The folder as listed last.
    PictureFolder listing;
    // The worker's pictures, once collected, and the picture handed out last: a leaf's back
    // page is the under page of the next turn.
    std::vector<Prepared> vPrepared;
    Prepared lastHandedOut;
    std::atomic<bool> bCancel{false};
    // Work on Qt's thread pool; bPending while its result has not been collected.
    QFuture<Ahead> pending;
    bool bPending = false;
};
