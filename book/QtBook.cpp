#include "QtBook.h"

#include "BookLeaf.h"
#include "PictureFile.h"
#include "PictureFolder.h"
#include "PicturePrefetcher.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>

#include <GL/gl.h>

namespace
{
constexpr int kPageWidth = 500;
constexpr int kPageHeight = 750;
constexpr int kFramesAtRestBeforeDecoding = 2;
} // namespace

int QtBook::iFrameCount = 0;

QtBook::QtBook(QWidget *parent)
    : QtWidgetGL(parent), sIniFile(SettingsFile::location(QCoreApplication::applicationDirPath())),
      pImage(std::make_unique<QImage>(kPageWidth, kPageHeight, QImage::Format_RGB32)),
      pPrefetcher(std::make_unique<PicturePrefetcher>(QSize(kPageWidth, kPageHeight)))
{
    vecLeaves.push_back(std::make_unique<BookLeaf>());
    vecLeaves.push_back(std::make_unique<BookLeaf>());
    vecLeaves[0]->setPartner(vecLeaves[1].get());
    vecLeaves[1]->setPartner(vecLeaves[0].get());
    readSettings();
}

QtBook::~QtBook()
{
    // Textures belong to this view's context; release them while it is still current.
    makeCurrent();
    vecLeaves.clear();
    doneCurrent();
}

void QtBook::setFilePath(const QString &_sFilePath)
{
    sFilePath = _sFilePath;
}

bool QtBook::writeSettings() const
{
    return SettingsFile::writeFilePath(sIniFile, sFilePath);
}

void QtBook::readSettings()
{
    sFilePath = SettingsFile::readFilePath(sIniFile);
}

QStringList QtBook::imageFiles(const QString &_sFilePath)
{
    return PictureFolder::imageFiles(_sFilePath);
}

void QtBook::initializeGL()
{
    QtWidgetGL::initializeGL();
    glEnable(GL_TEXTURE_2D);
    iFramesAtRest = 0;
    BookLeaf &leaf = *vecLeaves[0];
    leaf.resetStep();
    // Only the front shows before the first flip: a picture for the back is decoded in the
    // background, first of all, from the folder as it is now.
    const PictureFolder folder = currentFolder();
    leaf.setFront(*fillPageImage(iPage, folder.fileForPage(iPage)));
    ++iPage;
    fileBackOwed = folder.fileForPage(iPage);
    iPageBackOwed = iPage;
    if (!fileBackOwed.isValid())
        leaf.setBack(*fillPageImage(iPage, fileBackOwed));
    ++iPage;
    prefetchWhenAtRest({iPage - 1, iPage, iPage + 1});
}

void QtBook::drawScene()
{
    // The leaf that flips is always leaf n; drawn first, it wins the depth test at
    // angle 0, where both leaves lie in the same plane.
    const int n = (iPage / 2) % 2;
    const int m = 1 - n;
    // A flip's last step draws the leaf short of where it comes to rest.
    const bool bRestedBefore = !isFlipping();
    vecLeaves[n]->draw();
    vecLeaves[m]->draw();
    countFrame(bRestedBefore && !isFlipping());
}

bool QtBook::isNextFrameStill() const
{
    return iFramesAtRest > 0;
}

void QtBook::countStillFrame()
{
    // The frame that prepares a turn still shows the leaves at rest; only the textures it
    // fills need the OpenGL context.
    const bool bTurn = (iFrameCount + 1) % kFramesPerTurn == 0;
    if (bTurn)
        makeCurrent();
    // A stereo frame's second pass may come after the turn its first one prepared.
    countFrame(!isFlipping());
    if (bTurn)
        doneCurrent();
}

void QtBook::countFrame(const bool &_bAtRest)
{
    ++iFrameCount;
    iFramesAtRest = _bAtRest ? iFramesAtRest + 1 : 0;
    if (iFrameCount % kFramesPerTurn != 0) {
        watchFolder();
        return;
    }
    iFramesAtRest = 0;
    const int n = (iPage / 2) % 2;
    prepareTurn(*vecLeaves[n], *vecLeaves[1 - n]);
}

void QtBook::watchFolder()
{
    if (sFilePath.isEmpty())
        return;
    // Decoding waits until the leaves have rested for two frames before this one: the first
    // frame at rest is drawn, at the start twice (Qt paints on show and again on expose), and
    // on few cores decoding would slow those frames; the next turn is still seconds away.
    if (!vecPagesAhead.empty() && iFramesAtRest > kFramesAtRestBeforeDecoding) {
        pPrefetcher->prefetch(sFilePath, vecPagesAhead);
        vecPagesAhead.clear();
        return;
    }
    // The next turn then finds the folder listed as it is, without listing it itself.
    pPrefetcher->refresh(sFilePath);
}

bool QtBook::isFlipping() const
{
    return vecLeaves[0]->isFlipping() || vecLeaves[1]->isFlipping();
}

void QtBook::prepareTurn(BookLeaf &_leafN, BookLeaf &_leafM)
{
    if (fileBackOwed.isValid()) {
        // The first leaf, which flips now, shows its back from 90 degrees on.
        vecLeaves[0]->setBack(*fillPageImage(iPageBackOwed, fileBackOwed));
        fileBackOwed = PictureFile();
    }
    // One look at the folder for the three pages.
    const PictureFolder folder = currentFolder();
    _leafN.setUnder(*fillPageImage(iPage - 1, folder.fileForPage(iPage - 1)));
    _leafN.resetStep();
    _leafN.setFront(*fillPageImage(iPage, folder.fileForPage(iPage)));
    ++iPage;
    _leafN.setBack(*fillPageImage(iPage, folder.fileForPage(iPage)));
    ++iPage;
    _leafM.startFlip();
    // The next turn's under page is the back page just made; its front and back pages are
    // decoded meanwhile. The turn takes them only for files still as they were.
    prefetchWhenAtRest({iPage, iPage + 1});
}

void QtBook::prefetchWhenAtRest(std::vector<int> _vPages)
{
    vecPagesAhead = std::move(_vPages);
}

PictureFolder QtBook::currentFolder() const
{
    // An empty path would list the working folder.
    return sFilePath.isEmpty() ? PictureFolder() : pPrefetcher->folder(sFilePath);
}

QImage *QtBook::pageImage(const int &_iPage)
{
    return fillPageImage(_iPage, currentFolder().fileForPage(_iPage));
}

QImage *QtBook::fillPageImage(const int &_iPage, const PictureFile &_file)
{
    if (!loadPicture(_file))
        paintNumberedPage(_iPage);
    return pImage.get();
}

bool QtBook::loadPicture(const PictureFile &_file)
{
    if (!_file.isValid())
        return false;
    // An undecodable or oversized picture leaves the page image as it was.
    const QImage picture = pPrefetcher->picture(_file);
    if (picture.isNull())
        return false;
    *pImage = picture;
    return true;
}

void QtBook::paintNumberedPage(const int &_iPage)
{
    // A picture may have left the page image at another size; it is never left null.
    *pImage =
        pImage->scaled(kPageWidth, kPageHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QFont font;
    font.setWeight(QFont::Bold);
    font.setFamily("Times new roman");
    font.setStyle(QFont::StyleItalic);
    font.setPixelSize(2 * logicalDpiY());
    QPainter painter(pImage.get());
    painter.setFont(font);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setPen(QPen(QColor(Qt::black)));
    painter.drawRect(pImage->rect());
    painter.drawText(pImage->rect(), Qt::AlignCenter, QString::number(_iPage));
}
