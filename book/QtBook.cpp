#include "book/QtBook.h"

#include "book/BookLeaf.h"
#include "book/PageFont.h"
#include "book/pictures/PictureFile.h"
#include "book/pictures/PictureFolder.h"
#include "book/pictures/PicturePrefetcher.h"
#include "settings/model/SettingsFile.h"

#include <QCoreApplication>
#include <QFont>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

namespace
{
constexpr int kPageWidth = 500;
constexpr int kPageHeight = 750;
constexpr int kFramesAtRestBeforeDecoding = 2;
// Frames of 40 ms in a second.
constexpr int kFramesPerSecond = 25;
// A page of 2048 x 3072 pixels at the most: the height of a 4K screen and more.
constexpr int kLargestPageHeight = 3072;

// The page image for a page _dHeight device pixels high on screen: 2:3, as high as the
// screen shows it in whole steps of 2 x 3 pixels, never smaller than the 500 x 750 that the
// numbered page is laid out on, and never beyond _iMaxTexture.
QSize pageSizeFor(const double &_dHeight, const int &_iMaxTexture)
{
    const int iLargest = std::max(kPageHeight, std::min(kLargestPageHeight, _iMaxTexture) / 3 * 3);
    // A height of exactly 750 pixels comes out a hair over it.
    const int iNeeded = int(std::ceil(_dHeight / 3.0 - 1e-6)) * 3;
    const int iHeight = std::min(std::max(iNeeded, kPageHeight), iLargest);
    return QSize(iHeight / 3 * 2, iHeight);
}
} // namespace

int QtBook::iFrameCount = 0;

QtBook::QtBook(QWidget *parent)
    : QtWidgetGL(parent), sIniFile(SettingsFile::location(QCoreApplication::applicationDirPath())),
      pImage(std::make_unique<QImage>(kPageWidth, kPageHeight, QImage::Format_RGB32)),
      sizePage(kPageWidth, kPageHeight), pPrefetcher(std::make_unique<PicturePrefetcher>()),
      iFramesOwn(iFrameCount)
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

void QtBook::setStartPage(const int &_iPage)
{
    if (iPage != iStartPage)
        return;
    iPage = _iPage;
    iStartPage = _iPage;
    askForPages();
}

void QtBook::setFilePath(const QString &_sFilePath)
{
    SaverSettings settingsNew = settings;
    settingsNew.sFilePath = _sFilePath;
    setSaverSettings(settingsNew);
}

void QtBook::setSaverSettings(const SaverSettings &_settings)
{
    if (_settings == settings)
        return;
    settings = _settings;
    reportBadFolder();
    // The next turn's pictures, read meanwhile.
    askForPages();
}

double QtBook::pageHeightOnScreen() const
{
    const std::vector<SpaceVector> vCorners = BookLeaf::restingCorners();
    const auto onScreen = [this](const SpaceVector &_a, const SpaceVector &_b) {
        return QLineF(devicePosition(_a), devicePosition(_b)).length();
    };
    return std::max(onScreen(vCorners[0], vCorners[1]), onScreen(vCorners[3], vCorners[2]));
}

void QtBook::followViewSize()
{
    const int iMaxTexture = iMaxTextureSize > 0 ? iMaxTextureSize : kLargestPageHeight;
    const QSize sizeNew = pageSizeFor(pageHeightOnScreen(), iMaxTexture);
    if (sizeNew == sizePage)
        return;
    sizePage = sizeNew;
    // Before the first page is shown its picture is wanted at once; later the next turn's
    // pictures are made again once the book rests, and the pages on screen keep theirs.
    if (iPage == iStartPage)
        askForPages();
    else
        bAskAhead = true;
}

void QtBook::resizeEvent(QResizeEvent *_pEvent)
{
    QtWidgetGL::resizeEvent(_pEvent);
    followViewSize();
}

int QtBook::framesPerTurn() const
{
    // A time out of bounds (a file edited by hand) is taken as the nearest; a flip takes ten
    // frames whatever the time between turns.
    return kFramesPerSecond * qBound(SaverSettings::kMinSecondsPerTurn, settings.iSecondsPerTurn,
                                     SaverSettings::kMaxSecondsPerTurn);
}

PicturePrefetcher::Source QtBook::pictureSource() const
{
    return PicturePrefetcher::Source{settings, pageSize()};
}

void QtBook::reportBadFolder() const
{
    // Said once a run, however many turns look at it.
    static QStringList listReported;
    const QString &sFilePath = settings.sFilePath;
    if (sFilePath.isEmpty() || PictureFolder::isFolderName(sFilePath) ||
        listReported.contains(sFilePath))
        return;
    listReported << sFilePath;
    QString sShown = sFilePath;
    qWarning("Pavona: the picture folder \"%s\" holds a NUL character and names no folder; "
             "the pages show their numbers",
             qPrintable(sShown.replace(QChar(0), "\\0")));
}

bool QtBook::writeSettings() const
{
    return SettingsFile::write(sIniFile, settingsRead, settings);
}

void QtBook::readSettings()
{
    settings = SettingsFile::read(sIniFile);
    settingsRead = settings;
    reportBadFolder();
    askForPages();
}

QStringList QtBook::imageFiles(const QString &_sFilePath)
{
    return PictureFolder::imageFiles(_sFilePath);
}

void QtBook::initializeGL()
{
    QtWidgetGL::initializeGL();
    glEnable(GL_TEXTURE_2D);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMaxTextureSize);
    followViewSize();
    iFramesAtRest = 0;
    // The leaf that the spread's turns take as resting right: leaf 0 from page 0.
    BookLeaf &leaf = *vecLeaves[(iPage / 2) % 2];
    leaf.resetStep();
    // Only the front shows before the first flip. A picture that has not arrived yet shows
    // when it does; the one for the back is read with the next turn's, once the book rests.
    setFace(leaf, Face::Front, iPage);
    ++iPage;
    setFace(leaf, Face::Back, iPage);
    ++iPage;
    bAskAhead = true;
}

void QtBook::drawScene()
{
    // The leaf that flips is always leaf n; drawn first, it wins the depth test at
    // angle 0, where both leaves lie in the same plane.
    const int n = (iPage / 2) % 2;
    const int m = 1 - n;
    // A flip's last step draws the leaf short of where it comes to rest.
    takeArrivals();
    const bool bRestedBefore = !isFlipping();
    vecLeaves[n]->draw();
    vecLeaves[m]->draw();
    countFrame(bRestedBefore && !isFlipping());
}

bool QtBook::isNextFrameStill() const
{
    return iFramesAtRest > 0 && !hasArrivals();
}

void QtBook::countStillFrame()
{
    // The frame that prepares a turn still shows the leaves at rest, as does one that fills
    // hidden faces; only the textures they touch need the OpenGL context.
    const bool bContext = (iFramesOwn + 1) % framesPerTurn() == 0 || hasHiddenWork();
    if (bContext)
        makeCurrent();
    // A stereo frame's second pass may come after the turn its first one prepared.
    countFrame(!isFlipping());
    if (bContext)
        doneCurrent();
}

void QtBook::countFrame(const bool &_bAtRest)
{
    ++iFrameCount;
    ++iFramesOwn;
    iFramesAtRest = _bAtRest ? iFramesAtRest + 1 : 0;
    if (iFramesOwn % framesPerTurn() != 0) {
        watchFolder();
        // Like decoding, after the frames at rest that are drawn: on screen, ticks that draw
        // nothing.
        if (iFramesAtRest > kFramesAtRestBeforeDecoding)
            prepareHiddenFaces();
        return;
    }
    iFramesAtRest = 0;
    const int n = (iPage / 2) % 2;
    prepareTurn(*vecLeaves[n], *vecLeaves[1 - n]);
}

void QtBook::watchFolder()
{
    if (!PictureFolder::isFolderName(settings.sFilePath))
        return;
    // Decoding waits until the leaves have rested for two frames before this one: the first
    // frame at rest is drawn, at the start twice (Qt paints on show and again on expose), and
    // on few cores decoding would slow those frames; the next turn is still seconds away.
    if (bAskAhead && iFramesAtRest > kFramesAtRestBeforeDecoding) {
        bAskAhead = false;
        askForPages();
        return;
    }
    // The next turn then finds the folder and its pictures as they are.
    pPrefetcher->refresh();
}

void QtBook::askForPages()
{
    // The faces on show that wait for their pictures first, then the next turn's pages:
    // under, front and back; before the first frame only the start page.
    std::vector<int> vPages;
    const auto add = [&vPages](const int &_iPage) {
        if (std::find(vPages.begin(), vPages.end(), _iPage) == vPages.end())
            vPages.push_back(_iPage);
    };
    for (const OwedFace &owed : vOwed)
        add(owed.iPage);
    if (iPage == iStartPage)
        add(iPage);
    else
        for (int i = iPage - 1; i <= iPage + 1; ++i)
            add(i);
    pPrefetcher->request(pictureSource(), vPages);
}

bool QtBook::isFlipping() const
{
    return vecLeaves[0]->isFlipping() || vecLeaves[1]->isFlipping();
}

void QtBook::prepareTurn(BookLeaf &_leafN, BookLeaf &_leafM)
{
    // A turn never waits for a picture: a page whose picture has not arrived shows its
    // number until it does. The pages given ahead are kept while nothing has changed since.
    TurnAhead now;
    if (!nextTurnNow(now) || !(now == turnAhead)) {
        setFace(_leafN, Face::Under, iPage - 1);
        setFace(_leafN, Face::Front, iPage);
    }
    _leafN.resetStep();
    ++iPage;
    setFace(_leafN, Face::Back, iPage);
    ++iPage;
    _leafM.startFlip();
    bAskAhead = true;
}

bool QtBook::TurnAhead::operator==(const TurnAhead &_other) const
{
    return iPage == _other.iPage && source == _other.source && iFrontKey == _other.iFrontKey &&
           iUnderKey == _other.iUnderKey;
}

bool QtBook::pageKey(const int &_iPage, qint64 &_iKey) const
{
    QImage picture;
    const PicturePrefetcher::Page page = PictureFolder::isFolderName(settings.sFilePath)
                                             ? pPrefetcher->page(pictureSource(), _iPage, picture)
                                             : PicturePrefetcher::Page::Numbered;
    _iKey = picture.cacheKey();
    return page != PicturePrefetcher::Page::Pending;
}

bool QtBook::nextTurnNow(TurnAhead &_turn) const
{
    _turn.iPage = iPage;
    _turn.source = pictureSource();
    return pageKey(iPage, _turn.iFrontKey) && pageKey(iPage - 1, _turn.iUnderKey);
}

bool QtBook::isTurnAheadDue(TurnAhead &_now) const
{
    return vecLeaves[(iPage / 2) % 2]->isRestingLeft() && nextTurnNow(_now) && !(_now == turnAhead);
}

bool QtBook::hasHiddenWork() const
{
    TurnAhead now;
    return vecLeaves[0]->hasFacesToFill() || vecLeaves[1]->hasFacesToFill() || isTurnAheadDue(now);
}

void QtBook::prepareHiddenFaces()
{
    // The turn then only moves the leaves: the faces it shows first are filled already.
    BookLeaf &leaf = *vecLeaves[(iPage / 2) % 2];
    TurnAhead now;
    // Taken before the faces: a picture that arrives meanwhile has them given again.
    if (isTurnAheadDue(now)) {
        setFace(leaf, Face::Under, iPage - 1);
        setFace(leaf, Face::Front, iPage);
        turnAhead = now;
        return;
    }
    for (const std::unique_ptr<BookLeaf> &pLeaf : vecLeaves)
        if (pLeaf->fillNextFace())
            return;
}

void QtBook::forgetOwed(const BookLeaf &_leaf, const Face &_face)
{
    vOwed.erase(std::remove_if(vOwed.begin(), vOwed.end(),
                               [&](const OwedFace &_owed) {
                                   return _owed.pLeaf == &_leaf && _owed.face == _face;
                               }),
                vOwed.end());
}

void QtBook::setFace(BookLeaf &_leaf, const Face &_face, const int &_iPage)
{
    forgetOwed(_leaf, _face);
    bool bPending = false;
    const QImage &image = *fillPageImage(_iPage, bPending);
    switch (_face) {
    case Face::Front:
        _leaf.setFront(image);
        break;
    case Face::Back:
        _leaf.setBack(image);
        break;
    case Face::Under:
        _leaf.setUnder(image);
        break;
    }
    if (bPending)
        vOwed.push_back(OwedFace{&_leaf, _face, _iPage});
}

bool QtBook::hasArrivals() const
{
    return !vOwed.empty() && pPrefetcher->arrivals() != iArrivalsSeen;
}

void QtBook::takeArrivals()
{
    if (!hasArrivals())
        return;
    iArrivalsSeen = pPrefetcher->arrivals();
    const std::vector<OwedFace> vLooked = vOwed;
    for (const OwedFace &owed : vLooked) {
        QImage picture;
        const PicturePrefetcher::Page page =
            pPrefetcher->page(pictureSource(), owed.iPage, picture);
        if (page == PicturePrefetcher::Page::Picture)
            setFace(*owed.pLeaf, owed.face, owed.iPage);
        else if (page == PicturePrefetcher::Page::Numbered)
            // It shows its number already.
            forgetOwed(*owed.pLeaf, owed.face);
    }
}

QImage *QtBook::pageImage(const int &_iPage)
{
    // Read there and then, for tests and measurements; the running book never reads so.
    const PictureFile file =
        PictureFolder::isFolderName(settings.sFilePath)
            ? PictureFolder(PictureFolder::Scope::of(settings)).fileForPage(_iPage)
            : PictureFile();
    const QImage picture =
        file.isValid() ? PicturePrefetcher::decode(file.path(), pictureSource()) : QImage();
    if (picture.isNull())
        paintNumberedPage(_iPage);
    else
        *pImage = picture;
    return pImage.get();
}

QImage *QtBook::fillPageImage(const int &_iPage, bool &_bPending)
{
    QImage picture;
    const PicturePrefetcher::Page page = PictureFolder::isFolderName(settings.sFilePath)
                                             ? pPrefetcher->page(pictureSource(), _iPage, picture)
                                             : PicturePrefetcher::Page::Numbered;
    _bPending = page == PicturePrefetcher::Page::Pending;
    if (page == PicturePrefetcher::Page::Picture)
        *pImage = picture;
    else
        paintNumberedPage(_iPage);
    return pImage.get();
}

void QtBook::paintNumberedPage(const int &_iPage)
{
    // A picture may have left the page image at another size; it is never left null.
    *pImage = pImage->scaled(pageSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QFont font;
    font.setWeight(QFont::Bold);
    font.setFamily(kPageFontFamily);
    font.setStyle(QFont::StyleItalic);
    font.setPixelSize(2 * logicalDpiY());
    QPainter painter(pImage.get());
    // Drawn as on a page of 500 x 750, only with more pixels on a larger one.
    const double dScale = double(pImage->height()) / kPageHeight;
    painter.scale(dScale, dScale);
    const QRect rectPage(0, 0, kPageWidth, kPageHeight);
    painter.setFont(font);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setPen(QPen(QColor(Qt::black)));
    painter.drawRect(rectPage);
    painter.drawText(rectPage, Qt::AlignCenter, QString::number(_iPage));
}
