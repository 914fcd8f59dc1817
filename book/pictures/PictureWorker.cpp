#include "book/pictures/PictureWorker.h"

#include "book/pictures/PictureLoader.h"
#include "book/pictures/WorkerProcess.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// A request longer than any path with its fields is no request.
constexpr quint32 kLongestRequest = 1 << 20;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_6;
// Below a page image in 32-bit colour, as in the saver.
constexpr int kLargeBlockBytes = 512 * 1024;
// A face's longer side is this many times its shorter one at most: a filled page of a flatter
// face would need a picture scaled far beyond the page.
constexpr double kLongestFaceSide = 64;

// Whether _sizeFace is a face's shape: finite, and empty (none: the page's own) or with sides
// within kLongestFaceSide of each other.
bool isFaceShape(const QSizeF &_sizeFace)
{
    const double dWidth = _sizeFace.width();
    const double dHeight = _sizeFace.height();
    if (!std::isfinite(dWidth) || !std::isfinite(dHeight))
        return false;
    return _sizeFace.isEmpty() ||
           (dWidth <= dHeight * kLongestFaceSide && dHeight <= dWidth * kLongestFaceSide);
}

void keepSmall()
{
#if defined(__GLIBC__)
    // Every thread's arena takes address space of its own; the bound is for pictures.
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

} // namespace

bool PictureWorker::isWorkerCommandLine(const int &_iArgc, char **_ppArgv)
{
    return WorkerProcess::isHelperCommandLine(_iArgc, _ppArgv, kOption);
}

QStringList PictureWorker::arguments()
{
    return WorkerProcess::helperArguments(kOption);
}

int PictureWorker::run(int _iArgc, char **_ppArgv)
{
    keepSmall();
    return WorkerProcess::runHelper(_iArgc, _ppArgv, kOption, kMemoryBound, kGreeting,
                                    [](std::FILE *_pAnswers) {
                                        Request request;
                                        while (readRequest(stdin, request))
                                            if (!writeAnswer(_pAnswers, answer(request, true)))
                                                return 1;
                                        return 0;
                                    });
}

PictureWorker::Answer PictureWorker::answer(const Request &_request, const bool &_bUnsized)
{
    PictureLoader loader(_request.sizePage);
    loader.setFit(_request.fit, _request.sizeFace);
    loader.setUnsizedRead(_bUnsized);
    // Palette and one-bit pictures come back in formats a painter cannot draw on, and a
    // numbered page may be painted onto the page image next.
    const QImage picture = loader.load(_request.file.path()).convertToFormat(QImage::Format_RGB32);
    if (!_request.file.isUnchanged())
        return Answer{Status::Changed, QImage()};
    if (picture.isNull())
        return Answer{Status::None, QImage()};
    return Answer{Status::Picture, picture};
}

QByteArray PictureWorker::encode(const Request &_request)
{
    QByteArray sFields;
    QDataStream stream(&sFields, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << _request.file.path() << _request.file.size() << _request.file.modified()
           << _request.sizePage << qint32(_request.fit) << _request.sizeFace;
    QByteArray sRequest;
    QDataStream length(&sRequest, QIODevice::WriteOnly);
    length << quint32(sFields.size());
    return sRequest + sFields;
}

bool PictureWorker::readRequest(std::FILE *_pIn, Request &_request)
{
    unsigned char acLength[4];
    if (std::fread(acLength, 1, sizeof(acLength), _pIn) != sizeof(acLength))
        return false;
    const quint32 iLength = quint32(acLength[0]) << 24 | quint32(acLength[1]) << 16 |
                            quint32(acLength[2]) << 8 | quint32(acLength[3]);
    if (iLength > kLongestRequest)
        return false;
    QByteArray sFields(int(iLength), Qt::Uninitialized);
    if (std::fread(sFields.data(), 1, iLength, _pIn) != iLength)
        return false;
    QDataStream stream(sFields);
    stream.setVersion(kStreamVersion);
    QString sPath;
    qint64 iSize = 0;
    qint64 iModified = 0;
    qint32 iFit = 0;
    stream >> sPath >> iSize >> iModified >> _request.sizePage >> iFit >> _request.sizeFace;
    _request.file = PictureFile(sPath, iSize, iModified);
    _request.fit = SaverSettings::Fit(iFit);
    return stream.status() == QDataStream::Ok && !_request.sizePage.isEmpty() &&
           isFaceShape(_request.sizeFace);
}

bool PictureWorker::writeAnswer(std::FILE *_pOut, const Answer &_answer)
{
    const bool bPicture = _answer.status == Status::Picture;
    const QSize size = bPicture ? _answer.picture.size() : QSize(0, 0);
    QByteArray sHeader;
    QDataStream stream(&sHeader, QIODevice::WriteOnly);
    stream << qint32(_answer.status) << qint32(size.width()) << qint32(size.height());
    if (std::fwrite(sHeader.constData(), 1, size_t(sHeader.size()), _pOut) !=
        size_t(sHeader.size()))
        return false;
    // Rows of 32-bit pixels have no padding.
    if (bPicture && std::fwrite(_answer.picture.constBits(), 1, size_t(rowBytes(size)), _pOut) !=
                        size_t(rowBytes(size)))
        return false;
    return std::fflush(_pOut) == 0;
}

PictureWorker::Status PictureWorker::parseHeader(const QByteArray &_sHeader, QSize &_size)
{
    QDataStream stream(_sHeader);
    qint32 iStatus = 0;
    qint32 iWidth = 0;
    qint32 iHeight = 0;
    stream >> iStatus >> iWidth >> iHeight;
    _size = QSize(iWidth, iHeight);
    return Status(iStatus);
}
