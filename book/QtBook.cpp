#include "book/QtBook.h"

#include "book/BookLeaf.h"
#include "book/PageFont.h"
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

// A flip takes ten frames whatever the time between turns; four seconds give 100 frames.
int framesPerTurnOf(const SaverSettings &_settings)
{
    return kFramesPerSecond * qBound(SaverSettings::kMinSecondsPerTurn, _settings.iSecondsPerTurn,
                                     SaverSettings::kMaxSecondsPerTurn);
}
} // namespace

QtBook::QtBook(QWidget *parent)
    : QtWidgetGL(parent), store(SettingsFile::location(QCoreApplication::applicationDirPath())),
      sizePage(kPageWidth, kPageHeight), pPrefetcher(std::make_unique<PicturePrefetcher>())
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

void QtBook::releaseGL()
{
    for (const std::unique_ptr<BookLeaf> &pLeaf : vecLeaves)
        pLeaf->releaseTextures();
}

void QtBook::setStartPage(const int &_iPage)
{
    if (planner.setStartPage(_iPage))
        askForPages();
}

void QtBook::setFilePath(const QString &_sFilePath)
{
    SaverSettings settingsNew = store.settings();
    settingsNew.sFilePath = _sFilePath;
    setSaverSettings(settingsNew);
}

void QtBook::setSaverSettings(const SaverSettings &_settings)
{
    if (_settings == store.settings())
        return;
    store.setSettings(_settings);
    planner.setFramesPerTurn(framesPerTurnOf(_settings));
    planner.forgetAhead();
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
    planner.forgetAhead();
    // Before the first page is shown its picture is wanted at once; later the next turn's
    // pictures are made again once the book rests, and the pages on screen keep theirs.
    if (!planner.hasOpened())
        askForPages();
    else
        planner.askAheadLater();
}

void QtBook::resizeEvent(QResizeEvent *_pEvent)
{
    QtWidgetGL::resizeEvent(_pEvent);
    followViewSize();
}

PicturePrefetcher::Source QtBook::pictureSource() const
{
    return PicturePrefetcher::Source{store.settings(), pageSize(),
                                     QSizeF(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight)};
}

void QtBook::reportBadFolder()
{
    const QString &sFilePath = store.settings().sFilePath;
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
    return store.write();
}

void QtBook::readSettings()
{
    store.read();
    planner.setFramesPerTurn(framesPerTurnOf(store.settings()));
    planner.forgetAhead();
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
    planner.forgetRest();
    // In a context made anew the leaves keep their pages, which they fill in again as they are
    // drawn.
    if (planner.hasOpened())
        return;
    // Only the front shows before the first flip. A picture that has not arrived yet shows
    // when it does; the one for the back is read with the next turn's, once the book rests.
    vecLeaves[planner.flippedLeaf()]->resetStep();
    for (const FacePage &face : planner.open())
        setFace(face);
}

void QtBook::drawScene()
{
    const int n = planner.flippedLeaf();
    // A flip's last step draws the leaf short of where it comes to rest.
    takeArrivals();
    const bool bRestedBefore = !isFlipping();
    vecLeaves[n]->draw();
    vecLeaves[1 - n]->draw();
    if (countFrame(bRestedBefore && !isFlipping())) {
        TurnPlanner::Ahead now;
        const bool bAheadDue = isTurnAheadDue(now);
        prepareHiddenFaces(bAheadDue, now);
    }
}

bool QtBook::isNextFrameStill() const
{
    return planner.isResting() && !hasArrivals();
}

void QtBook::countStillFrame()
{
    TurnPlanner::Ahead now;
    const bool bAheadDue = isTurnAheadDue(now);
    // The frame that prepares a turn still shows the leaves at rest, as does one that fills
    // hidden faces; only the textures they touch need the OpenGL context.
    const bool bContext = planner.isTurnNext() || hasFacesToFill() || bAheadDue;
    if (bContext)
        makeCurrent();
    // A stereo frame's second pass may come after the turn its first one prepared.
    if (countFrame(!isFlipping()))
        prepareHiddenFaces(bAheadDue, now);
    if (bContext)
        doneCurrent();
}

bool QtBook::countFrame(const bool &_bAtRest)
{
    if (planner.countFrame(_bAtRest)) {
        prepareTurn();
        return false;
    }
    watchFolder();
    // Like decoding, after the frames at rest that are drawn: on screen, ticks that draw
    // nothing.
    return planner.hasRested();
}

void QtBook::watchFolder()
{
    if (!PictureFolder::isFolderName(store.settings().sFilePath))
        return;
    // Decoding waits until the leaves have rested; the next turn is still seconds away.
    if (planner.takeAskAhead()) {
        askForPages();
        return;
    }
    // The next turn then finds the folder and its pictures as they are.
    pPrefetcher->refresh();
}

void QtBook::askForPages()
{
    pPrefetcher->request(pictureSource(), planner.pagesWanted());
}

bool QtBook::isFlipping() const
{
    return vecLeaves[0]->isFlipping() || vecLeaves[1]->isFlipping();
}

void QtBook::prepareTurn()
{
    // A turn never waits for a picture: a page whose picture has not arrived shows its
    // number until it does. The pages given ahead are kept while nothing has changed since.
    TurnPlanner::Ahead now;
    const bool bAheadKept = nextTurnNow(now) && now == planner.ahead();
    BookLeaf &leafGiven = *vecLeaves[planner.flippedLeaf()];
    BookLeaf &leafFlipping = *vecLeaves[planner.otherLeaf()];
    leafGiven.resetStep();
    for (const FacePage &face : planner.turn(bAheadKept))
        setFace(face);
    leafFlipping.startFlip();
}

PicturePrefetcher::Page QtBook::pagePicture(const int &_iPage, QImage &_picture) const
{
    if (!PictureFolder::isFolderName(store.settings().sFilePath))
        return PicturePrefetcher::Page::Numbered;
    return pPrefetcher->page(pictureSource(), _iPage, _picture);
}

bool QtBook::pageKey(const int &_iPage, qint64 &_iKey) const
{
    QImage picture;
    const PicturePrefetcher::Page page = pagePicture(_iPage, picture);
    _iKey = picture.cacheKey();
    return page != PicturePrefetcher::Page::Pending;
}

bool QtBook::nextTurnNow(TurnPlanner::Ahead &_turn) const
{
    _turn.iPage = planner.page();
    return pageKey(planner.page(), _turn.iFrontKey) && pageKey(planner.page() - 1, _turn.iUnderKey);
}

bool QtBook::isTurnAheadDue(TurnPlanner::Ahead &_now) const
{
    return vecLeaves[planner.flippedLeaf()]->isRestingLeft() && nextTurnNow(_now) &&
           _now != planner.ahead();
}

bool QtBook::hasFacesToFill() const
{
    return vecLeaves[0]->hasFacesToFill() || vecLeaves[1]->hasFacesToFill();
}

void QtBook::prepareHiddenFaces(const bool &_bAheadDue, const TurnPlanner::Ahead &_now)
{
    // The turn then only moves the leaves: the faces it shows first are filled already.
    // _now is taken before the faces: a picture that arrives meanwhile has them given again.
    if (_bAheadDue) {
        for (const FacePage &face : planner.giveAhead(_now))
            setFace(face);
        return;
    }
    for (const std::unique_ptr<BookLeaf> &pLeaf : vecLeaves)
        if (pLeaf->fillNextFace())
            return;
}

void QtBook::setFace(const FacePage &_face)
{
    bool bPending = false;
    const QImage image = pageImage(_face.iPage, bPending);
    BookLeaf &leaf = *vecLeaves[size_t(_face.iLeaf)];
    switch (_face.face) {
    case Face::Front:
        leaf.setFront(image);
        break;
    case Face::Back:
        leaf.setBack(image);
        break;
    case Face::Under:
        leaf.setUnder(image);
        break;
    }
    if (bPending)
        planner.owe(_face);
    else
        planner.forgive(_face.iLeaf, _face.face);
}

bool QtBook::hasArrivals() const
{
    return !planner.owed().empty() && pPrefetcher->arrivals() != iArrivalsSeen;
}

void QtBook::takeArrivals()
{
    if (!hasArrivals())
        return;
    iArrivalsSeen = pPrefetcher->arrivals();
    const std::vector<FacePage> vLooked = planner.owed();
    for (const FacePage &owed : vLooked) {
        QImage picture;
        const PicturePrefetcher::Page page = pagePicture(owed.iPage, picture);
        if (page == PicturePrefetcher::Page::Picture)
            setFace(owed);
        else if (page == PicturePrefetcher::Page::Numbered)
            // It shows its number already.
            planner.forgive(owed.iLeaf, owed.face);
    }
}

QImage QtBook::pageImage(const int &_iPage, bool &_bPending) const
{
    QImage picture;
    const PicturePrefetcher::Page page = pagePicture(_iPage, picture);
    _bPending = page == PicturePrefetcher::Page::Pending;
    return page == PicturePrefetcher::Page::Picture ? picture : numberedPage(_iPage);
}

QImage QtBook::numberedPage(const int &_iPage) const
{
    QImage page(pageSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QFont font;
    font.setWeight(QFont::Bold);
    font.setFamily(kPageFontFamily);
    font.setStyle(QFont::StyleItalic);
    font.setPixelSize(2 * logicalDpiY());
    QPainter painter(&page);
    // Drawn as on a page of 500 x 750, only with more pixels on a larger one.
    const double dScale = double(page.height()) / kPageHeight;
    painter.scale(dScale, dScale);
    const QRect rectPage(0, 0, kPageWidth, kPageHeight);
    painter.setFont(font);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setPen(QPen(QColor(Qt::black)));
    painter.drawRect(rectPage);
    painter.drawText(rectPage, Qt::AlignCenter, QString::number(_iPage));
    return page;
}
