#include "PicturePrefetcher.h"

#include "PictureLoader.h"
#include "QtBook.h"

#include <QtConcurrent>

PicturePrefetcher::PicturePrefetcher(const QSize &_sizeBound) : sizeBound(_sizeBound) {}

PicturePrefetcher::~PicturePrefetcher()
{
    bCancel = true;
    if (bPending)
        pending.waitForFinished();
}

QImage PicturePrefetcher::picture(const PictureFile &_file)
{
    collect();
    QImage picture;
    if (!find(_file, picture))
        picture = decode(_file.path(), sizeBound);
    lastHandedOut = Prepared{_file, picture};
    return picture;
}

void PicturePrefetcher::prefetch(const QString &_sFilePath, const std::vector<int> &_vPages)
{
    collect();
    vPrepared.clear();
    const QSize size = sizeBound;
    const std::atomic<bool> *pCancel = &bCancel;
    pending = QtConcurrent::run([_sFilePath, _vPages, size, pCancel] {
        return decodeAhead(_sFilePath, _vPages, size, *pCancel);
    });
    bPending = true;
}

std::vector<PicturePrefetcher::Prepared>
PicturePrefetcher::decodeAhead(const QString &_sFilePath, const std::vector<int> &_vPages,
                               const QSize &_sizeBound, const std::atomic<bool> &_bCancel)
{
    std::vector<Prepared> vPrepared;
    const QStringList files = QtBook::imageFiles(_sFilePath);
    if (files.isEmpty())
        return vPrepared;
    for (const int iPage : _vPages) {
        if (_bCancel)
            break;
        const PictureFile file = PictureFile::forPage(_sFilePath, files, iPage);
        if (!file.isValid())
            continue;
        const QImage picture = decode(file.path(), _sizeBound);
        // A file that changed while it was read may have given a mix of old and new.
        if (file.isUnchanged())
            vPrepared.push_back(Prepared{file, picture});
    }
    return vPrepared;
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
    const std::vector<Prepared> vReady = pending.result();
    vPrepared.insert(vPrepared.end(), vReady.begin(), vReady.end());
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
