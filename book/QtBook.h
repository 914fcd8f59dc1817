#pragma once

#include "book/TurnPlanner.h"
#include "book/pictures/PicturePrefetcher.h"
#include "settings/model/SaverSettings.h"
#include "settings/model/SettingsStore.h"
#include "view3d/QtWidgetGL.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BookLeaf;

// The book view: two leaves lying open, one turned over every few seconds, as the settings
// ask. Every page shows a picture from the image folder, or a generated white page with its
// number. The view draws and gives the leaves their pages; when to turn and which page goes
// where is its TurnPlanner's, and the pictures come from its PicturePrefetcher.
class QtBook : public QtWidgetGL
{
    Q_OBJECT

public:
    explicit QtBook(QWidget *parent = nullptr);
    ~QtBook() override;

    QString filePath() const { return store.settings().sFilePath; }
    // Used from the next page turn on; nothing else happens.
    void setFilePath(const QString &_sFilePath);
    SaverSettings saverSettings() const { return store.settings(); }
    // Used from the next page turn on, as the folder is.
    void setSaverSettings(const SaverSettings &_settings);
    // Writes the folder, and the other settings that differ from what the file held. True
    // when they reached the settings file.
    bool writeSettings() const;
    // Full path of the settings file, for telling the user which file could not be written.
    QString iniFile() const { return store.iniFile(); }
    void readSettings();
    // File names of the pictures directly in the folder, in name order ignoring case. Part of
    // the book's interface by design; the running book lists through its prefetcher.
    static QStringList imageFiles(const QString &_sFilePath);
    // Frames that this book has counted, drawn or still.
    int framesCounted() const { return planner.frames(); }
    // The page that the book opens on, instead of page 0; an even number, so that it lies on
    // the right. Only before the book is first drawn.
    void setStartPage(const int &_iPage);
    // Every this many frames a leaf turns, unless the settings ask for another time.
    static constexpr int kFramesPerTurn = TurnPlanner::kFramesPerTurn;
    // The size of a page image: what a picture is made for and a numbered page painted at.
    // It follows the height the page takes on screen, in device pixels, from 500 x 750 up to
    // 2048 x 3072 or the largest texture the driver takes.
    QSize pageSize() const { return sizePage; }

protected:
    void initializeGL() override;
    void resizeEvent(QResizeEvent *_pEvent) override;
    void drawScene() override;
    // Whether the background has looked at everything asked of it (for tests, which must not
    // outrun a decoding on a busy machine; the running book never waits so).
    bool isPrefetchIdle() const { return pPrefetcher->isIdle(); }
    bool isNextFrameStill() const override;
    void countStillFrame() override;
    void releaseGL() override;
    // The white page with the number _iPage, at the page's size.
    QImage numberedPage(const int &_iPage) const;

private:
    using Face = TurnPlanner::Face;
    using FacePage = TurnPlanner::FacePage;

    // What has arrived for page _iPage: its picture in _picture, or a numbered page, or
    // nothing yet.
    PicturePrefetcher::Page pagePicture(const int &_iPage, QImage &_picture) const;
    // The page image for page _iPage from what has arrived, or numbered; _bPending tells
    // whether its picture may still come.
    QImage pageImage(const int &_iPage, bool &_bPending) const;
    // Gives the face its page, and owes it its picture while that has not come.
    void setFace(const FacePage &_face);
    // Gives the owed faces the pictures that have arrived since the last look.
    void takeArrivals();
    bool hasArrivals() const;
    void askForPages();
    // Says on standard error, once for each path, that the folder's path can name no folder.
    void reportBadFolder();
    bool isFlipping() const;
    // Counts the frame just drawn or passed over, _bAtRest when it showed the leaves at rest
    // after a frame that also had them at rest, and turns a leaf when the time has come.
    // True when the frame leaves time to prepare hidden faces.
    bool countFrame(const bool &_bAtRest);
    void prepareTurn();
    // The next turn's first pages from what has arrived; false while one may still come.
    bool nextTurnNow(TurnPlanner::Ahead &_turn) const;
    // The cache key of page _iPage's picture, 0 for a numbered page; false while pending.
    bool pageKey(const int &_iPage, qint64 &_iKey) const;
    // Whether the leaf lying on the left is to be given the next turn's pages, _now. This asks
    // the prefetcher, under its lock: once a frame at the most.
    bool isTurnAheadDue(TurnPlanner::Ahead &_now) const;
    bool hasFacesToFill() const;
    // Gives the leaf lying on the left the next turn's front and under page once they have
    // arrived (_bAheadDue, with _now), or fills one face that waits: one of these a frame.
    void prepareHiddenFaces(const bool &_bAheadDue, const TurnPlanner::Ahead &_now);
    void watchFolder();
    // How many device pixels high a resting page is on screen.
    double pageHeightOnScreen() const;
    // Gives new pages the size that the view's size asks for, from the next turn on.
    void followViewSize();
    PicturePrefetcher::Source pictureSource() const;

    SettingsStore store;
    TurnPlanner planner;
    QSize sizePage;
    // Unknown before the OpenGL context is made; then assumed to take the largest page.
    int iMaxTextureSize = 0;
    std::vector<std::unique_ptr<BookLeaf>> vecLeaves;
    std::unique_ptr<PicturePrefetcher> pPrefetcher;
    // The prefetcher's arrivals when the owed faces were last looked at.
    quint64 iArrivalsSeen = 0;
    // Folder paths that are said to name no folder, so that each is said once.
    QStringList listReported;
};
