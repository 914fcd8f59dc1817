#pragma once

#include "PictureFile.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <vector>

// Decodes the pictures of coming pages in the background, so that a page turn finds them
// ready. A picture is handed out only for a file that is still as it was when it was
// decoded; any other is decoded on the spot, as if nothing had been prepared.
class PicturePrefetcher
{
public:
    explicit PicturePrefetcher(const QSize &_sizeBound);
    // Stops after the picture being decoded and waits for it.
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher &) = delete;
    PicturePrefetcher &operator=(const PicturePrefetcher &) = delete;

    // The picture of _file scaled to fit the bound, in 32-bit RGB; null when the file cannot
    // be decoded. Waits for pictures still being prepared.
    QImage picture(const PictureFile &_file);
    // Starts decoding the pictures that the folder, as listed now, gives the pages _vPages.
    void prefetch(const QString &_sFilePath, const std::vector<int> &_vPages);

private:
    struct Prepared {
        PictureFile file;
        QImage picture;
    };

    static std::vector<Prepared> decodeAhead(const QString &_sFilePath,
                                             const std::vector<int> &_vPages,
                                             const QSize &_sizeBound,
                                             const std::atomic<bool> &_bCancel);
    static QImage decode(const QString &_sPath, const QSize &_sizeBound);
    void collect();
    bool find(const PictureFile &_file, QImage &_picture) const;

    QSize sizeBound;
    // The worker's pictures, once collected, and the picture handed out last: a leaf's back
    // page is the under page of the next turn.
    std::vector<Prepared> vPrepared;
    Prepared lastHandedOut;
    std::atomic<bool> bCancel{false};
    // Decoding on Qt's thread pool; bPending while its result has not been collected.
    QFuture<std::vector<Prepared>> pending;
    bool bPending = false;
};
