/*
 * Keeps at most one background job: a worker lists the folder and decodes pages into a result of
 * its own, and collect() takes that result over into the listing and the prepared pictures.
 * folder() and picture() answer from these, and do the work on the spot when nothing there fits.
 * The worker is given copies, so the cancel flag is all it shares with this object.
 */
#include "PicturePrefetcher.h"

#include "PictureLoader.h"

#include <QtConcurrent>

PicturePrefetcher::PicturePrefetcher(const QSize &_sizeBound) : sizeBound(_sizeBound) {}

PicturePrefetcher::~PicturePrefetcher()
{
    // Set before the wait, so that the worker stops at its next page; the wait is needed because
    // the worker reads this object's flag.
    bCancel = true;
    if (bPending)
        pending.waitForFinished();
}

PictureFolder PicturePrefetcher::folder(const QString &_sFilePath)
{
    if (listing.isCurrent(_sFilePath))
        return listing;
    collect();
    if (!listing.isCurrent(_sFilePath))
        listing = PictureFolder(_sFilePath);
    return listing;
}

QImage PicturePrefetcher::picture(const PictureFile &_file)
{
    collect();
    QImage picture;
    if (!find(_file, picture))
        picture = decode(_file.path(), sizeBound);
    // Kept even when null, so that asking again for the same unchanged file does not decode it
    // again; prefetch() leaves it in place.
    lastHandedOut = Prepared{_file, picture};
    return picture;
}

void PicturePrefetcher::prefetch(const QString &_sFilePath, const std::vector<int> &_vPages)
{
    collect();
    // Cleared after collecting, so that the pictures of the job just finished go too.
    vPrepared.clear();
    start(_sFilePath, _vPages);
}

void PicturePrefetcher::refresh(const QString &_sFilePath)
{
    // Past this test collect() does not have to wait.
    if (bPending && !pending.isFinished())
        return;
    collect();
    if (listing.isWorthListing(_sFilePath))
        start(_sFilePath, {});
}

void PicturePrefetcher::start(const QString &_sFilePath, const std::vector<int> &_vPages)
{
    const QSize size = sizeBound;
    const PictureFolder known = listing;
    const std::atomic<bool> *pCancel = &bCancel;
    pending = QtConcurrent::run([known, _sFilePath, _vPages, size, pCancel] {
        return decodeAhead(known, _sFilePath, _vPages, size, *pCancel);
    });
    bPending = true;
}

PicturePrefetcher::Ahead PicturePrefetcher::decodeAhead(const PictureFolder &_known,
                                                        const QString &_sFilePath,
                                                        const std::vector<int> &_vPages,
                                                        const QSize &_sizeBound,
                                                        const std::atomic<bool> &_bCancel)
{
    Ahead ahead{_known.isWorthListing(_sFilePath) ? PictureFolder(_sFilePath) : _known, {}};
    for (const int iPage : _vPages) {
        if (_bCancel)
            break;
        // Described before decoding, so that a change during the read shows in isUnchanged().
        const PictureFile file = ahead.folder.fileForPage(iPage);
        if (!file.isValid())
            continue;
        const QImage picture = decode(file.path(), _sizeBound);
        // A file that changed while it was read may have given a mix of old and new.
        if (file.isUnchanged())
            ahead.vPrepared.push_back(Prepared{file, picture});
    }
    return ahead;
}

QImage PicturePrefetcher::decode(const QString &_sPath, const QSize &_sizeBound)
{
    // Palette and one-bit pictures come back in formats a painter cannot draw on, and a
    // numbered page may be painted onto the page image next.
    return PictureLoader(_sizeBound).load(_sPath).convertToFormat(QImage::Format_RGB32);
}

void PicturePrefetcher::collect()
{
    if (!bPending)
        return;
    bPending = false;
    const Ahead ahead = pending.result();
    listing = ahead.folder;
    // Added to those already there: a job from refresh() brings no pictures and must not drop
    // those of the last prefetch().
    vPrepared.insert(vPrepared.end(), ahead.vPrepared.begin(), ahead.vPrepared.end());
}

bool PicturePrefetcher::find(const PictureFile &_file, QImage &_picture) const
{
    if (!_file.isValid())
        return false;
    if (lastHandedOut.file == _file) {
        _picture = lastHandedOut.picture;
        return true;
    }
    for (const Prepared &prepared : vPrepared)
        if (prepared.file == _file) {
            _picture = prepared.picture;
            return true;
        }
    return false;
}
