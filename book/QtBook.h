#pragma once

#include "book/pictures/PicturePrefetcher.h"
#include "settings/model/SaverSettings.h"
#include "view3d/QtWidgetGL.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BookLeaf;

// The book view: two leaves lying open, one turned every 100 frames. Every page shows
// a picture from the image folder, or a generated white page with its number.
class QtBook : public QtWidgetGL
{
    Q_OBJECT

public:
    explicit QtBook(QWidget *parent = nullptr);
    ~QtBook() override;

    QString filePath() const { return settings.sFilePath; }
    // Used from the next page turn on; nothing else happens.
    void setFilePath(const QString &_sFilePath);
    SaverSettings saverSettings() const { return settings; }
    // Used from the next page turn on, as the folder is.
    void setSaverSettings(const SaverSettings &_settings);
    // Writes the folder, and the other settings that differ from what the file held. True
    // when they reached the settings file.
    bool writeSettings() const;
    // Full path of the settings file, for telling the user which file could not be written.
    QString iniFile() const { return sIniFile; }
    void readSettings();
    // File names of the pictures directly in the folder, in name order ignoring case.
    static QStringList imageFiles(const QString &_sFilePath);
    // Frames counted so far by every book view, drawn or still.
    static int frameCount() { return iFrameCount; }
    // The page that the book opens on, instead of page 0; an even number, so that it lies on
    // the right. Only before the book is first drawn.
    void setStartPage(const int &_iPage);
    // Every this many frames a leaf turns, unless the settings ask for another time.
    static constexpr int kFramesPerTurn = 100;
    // The size of a page image: what a picture is made for and a numbered page painted at.
    // It follows the height the page takes on screen, in device pixels, from 500 x 750 up to
    // 2048 x 3072 or the largest texture the driver takes.
    QSize pageSize() const { return sizePage; }

protected:
    void initializeGL() override;
    void resizeEvent(QResizeEvent *_pEvent) override;
    void drawScene() override;
    // Refills the one page image for page _iPage, reading the folder there and then (for
    // tests and measurements; the running book never waits so); valid until the next call.
    QImage *pageImage(const int &_iPage);
    // Whether the background has looked at everything asked of it (for tests, which must not
    // outrun a decoding on a busy machine; the running book never waits so).
    bool isPrefetchIdle() const { return pPrefetcher->isIdle(); }
    bool isNextFrameStill() const override;
    void countStillFrame() override;

private:
    // A face of a leaf that shows a numbered page until its picture arrives.
    enum class Face { Front, Back, Under };
    struct OwedFace {
        BookLeaf *pLeaf;
        Face face;
        int iPage;
    };
    // The pages that the next turn shows first, as they were or would be given to the leaf
    // lying on the left: its front and the page beneath it, for a turn at page iPage, with the
    // pictures' cache keys (0 for a numbered page).
    struct TurnAhead {
        int iPage = -1;
        PicturePrefetcher::Source source;
        qint64 iFrontKey = 0;
        qint64 iUnderKey = 0;
        bool operator==(const TurnAhead &_other) const;
    };

    // The page image for page _iPage from what has arrived, or numbered; _bPending tells
    // whether its picture may still come.
    QImage *fillPageImage(const int &_iPage, bool &_bPending);
    // Gives the face of a leaf page _iPage, and owes it its picture while that has not come.
    void setFace(BookLeaf &_leaf, const Face &_face, const int &_iPage);
    void forgetOwed(const BookLeaf &_leaf, const Face &_face);
    // Gives the owed faces the pictures that have arrived since the last look.
    void takeArrivals();
    bool hasArrivals() const;
    void askForPages();
    // Says on standard error, once a run, that the folder's path can name no folder.
    void reportBadFolder() const;
    bool isFlipping() const;
    // Counts the frame just drawn or passed over, _bAtRest when it showed the leaves at rest
    // after a frame that also had them at rest, and turns a leaf on every hundredth.
    void countFrame(const bool &_bAtRest);
    void paintNumberedPage(const int &_iPage);
    void prepareTurn(BookLeaf &_leafN, BookLeaf &_leafM);
    // The next turn's first pages from what has arrived; false while one may still come.
    bool nextTurnNow(TurnAhead &_turn) const;
    // The cache key of page _iPage's picture, 0 for a numbered page; false while pending.
    bool pageKey(const int &_iPage, qint64 &_iKey) const;
    // Whether pages wait to be given to hidden faces, or hidden faces to be filled.
    bool hasHiddenWork() const;
    // Whether the leaf lying on the left is to be given the next turn's pages, _now.
    bool isTurnAheadDue(TurnAhead &_now) const;
    // Gives the leaf lying on the left the next turn's front and under page once they have
    // arrived, or fills one face that waits: one of these a frame.
    void prepareHiddenFaces();
    void watchFolder();
    int framesPerTurn() const;
    // How many device pixels high a resting page is on screen.
    double pageHeightOnScreen() const;
    // Gives new pages the size that the view's size asks for, from the next turn on.
    void followViewSize();
    PicturePrefetcher::Source pictureSource() const;

    QString sIniFile;
    int iPage = 0;
    std::unique_ptr<QImage> pImage;
    QSize sizePage;
    // Unknown before the OpenGL context is made; then assumed to take the largest page.
    int iMaxTextureSize = 0;
    // The image folder is its sFilePath.
    SaverSettings settings;
    // As the settings file gave them, so that only what changed since is written back.
    SaverSettings settingsRead;
    std::vector<std::unique_ptr<BookLeaf>> vecLeaves;
    std::unique_ptr<PicturePrefetcher> pPrefetcher;
    // Faces that show a numbered page while their picture has not arrived.
    std::vector<OwedFace> vOwed;
    // The prefetcher's arrivals when the owed faces were last looked at.
    quint64 iArrivalsSeen = 0;
    // Whether the pages of the next turn are still to be asked for, once the book is at rest.
    bool bAskAhead = false;
    // What the leaf lying on the left was given for the next turn while at rest.
    TurnAhead turnAhead;

    // Frames in a row, the last one included, that showed both leaves at rest after a frame
    // that also had them at rest; none since a turn was prepared. While there is one, the
    // next frame would be the one on screen.
    int iFramesAtRest = 0;

    // This book's own frames, which time its turns: with a book on every screen each one
    // turns every framesPerTurn() frames of its own, however many others draw meanwhile. It
    // starts from the program's count, so that a lone book turns on the same frames as that.
    int iFramesOwn = 0;
    // The page before which no picture is wanted yet.
    int iStartPage = 0;

    static int iFrameCount;
};
