#include "BookProbe.h"

#include "book/BookLeaf.h"
#include "book/pictures/PictureFile.h"
#include "book/pictures/PictureFolder.h"

#include <QFont>
#include <QPainter>
#include <QTest>

#include <limits>

namespace
{

const QSize kSampleSize(20, 30);

QImage sample(const QImage &_image)
{
    return _image.scaled(kSampleSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

double distance(const QImage &_a, const QImage &_b)
{
    double dSum = 0;
    for (int y = 0; y < _a.height(); ++y)
        for (int x = 0; x < _a.width(); ++x) {
            const double d = qGray(_a.pixel(x, y)) - qGray(_b.pixel(x, y));
            dSum += d * d;
        }
    return dSum;
}

bool isBlack(const QImage &_image)
{
    for (int y = 0; y < _image.height(); ++y)
        for (int x = 0; x < _image.width(); ++x)
            if (qGray(_image.pixel(x, y)) > 10)
                return false;
    return true;
}

} // namespace

BookProbe::BookProbe(const QSize &_size)
{
    // Frames come only from nextFrame(), so the test knows which frame it looks at.
    findChild<QTimer *>()->stop();
    resize(_size);
}

QImage BookProbe::pageImage(const int &_iPage) const
{
    const SaverSettings settings = saverSettings();
    const PictureFile file =
        PictureFolder::isFolderName(settings.sFilePath)
            ? PictureFolder(PictureFolder::Scope::of(settings)).fileForPage(_iPage)
            : PictureFile();
    const PicturePrefetcher::Source source{settings, pageSize(),
                                           QSizeF(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight)};
    const QImage picture =
        file.isValid() ? PicturePrefetcher::decode(file.path(), source) : QImage();
    return picture.isNull() ? QtBook::numberedPage(_iPage) : picture;
}

bool BookProbe::waitForPictures()
{
    return QTest::qWaitFor([this] { return isPrefetchIdle(); }, 30000);
}

QImage BookProbe::nextFrame()
{
    ++iFrames;
    return grabFramebuffer();
}

QRect BookProbe::pageRect(const bool &_bRight) const
{
    return pageRect(size(), _bRight);
}

QRect BookProbe::pageRect(const QSize &_view, const bool &_bRight)
{
    // The camera sees 2.5 units either side of the spine across the width; a page is
    // 1.5 units wide and 2 high.
    const double dUnit = _view.width() / 5.0;
    const int iLeft = int(_view.width() / 2.0 + (_bRight ? 0.0 : -1.5 * dUnit));
    const int iTop = int(_view.height() / 2.0 - dUnit);
    // Stay clear of the spine and the outline.
    return QRect(iLeft, iTop, int(1.5 * dUnit), int(2 * dUnit)).adjusted(3, 3, -3, -3);
}

QPoint BookProbe::pageSpot(const QSize &_view, const bool &_bRight)
{
    // Around the middle of the page's width, a little above the middle of the view.
    const double dX = _bRight ? 0.65 : 0.35;
    return QPoint(int(dX * (_view.width() - 1)), int(0.36 * (_view.height() - 1)));
}

int BookProbe::recognisePage(const QImage &_frame, const bool &_bRight, const int &_iCandidates)
{
    const QImage seen = sample(_frame.copy(pageRect(_bRight)));
    if (isBlack(seen))
        return kEmpty;
    int iBest = kEmpty;
    double dBest = std::numeric_limits<double>::max();
    for (int iPage = 0; iPage < _iCandidates; ++iPage) {
        // Made apart from the book, so that a book that numbers its pages wrongly is seen.
        const QImage reference = sample(numberedPage(iPage, logicalDpiY()).copy(3, 3, 494, 744));
        const double d = distance(seen, reference);
        if (d < dBest) {
            dBest = d;
            iBest = iPage;
        }
    }
    return iBest;
}

QImage BookProbe::numberedPage(const int &_iPage, const int &_iDpi)
{
    QImage page(500, 750, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    painter.drawRect(page.rect());
    // Bold italic, twice the resolution high: two inches of a serif face.
    QFont font("Times new roman");
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(2 * _iDpi);
    painter.setFont(font);
    painter.drawText(page.rect(), Qt::AlignCenter, QString::number(_iPage));
    return page;
}

QColor BookProbe::pageColor(const QImage &_frame, const bool &_bRight) const
{
    const QRect rect = pageRect(_bRight);
    const QImage middle = _frame.copy(
        rect.adjusted(rect.width() / 4, rect.height() / 4, -rect.width() / 4, -rect.height() / 4));
    return QColor(middle.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
}
