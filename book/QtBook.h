#pragma once

#include "PictureFile.h"
#include "view3d/QtWidgetGL.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BookLeaf;
class PictureFolder;
class PicturePrefetcher;

// The book view: two leaves lying open, one turned every 100 frames. Every page shows
// a picture from the image folder, or a generated white page with its number.
class QtBook : public QtWidgetGL
{
    Q_OBJECT

public:
    explicit QtBook(QWidget *parent = nullptr);
    ~QtBook() override;

    QString filePath() const { return sFilePath; }
    // Used from the next page turn on; nothing else happens.
    void setFilePath(const QString &_sFilePath);
    // True when the folder reached the settings file.
    bool writeSettings() const;
    // Full path of the settings file, for telling the user which file could not be written.
    QString iniFile() const { return sIniFile; }
    void readSettings();
    // File names of the pictures directly in the folder, in name order ignoring case.
    static QStringList imageFiles(const QString &_sFilePath);
    // Frames counted so far by every book view, drawn or still.
    static int frameCount() { return iFrameCount; }
    // Every this many frames a leaf turns.
    static constexpr int kFramesPerTurn = 100;

protected:
    void initializeGL() override;
    void drawScene() override;
    // Refills the one page image for page _iPage; valid until the next call.
    QImage *pageImage(const int &_iPage);
    bool isNextFrameStill() const override;
    void countStillFrame() override;

private:
    // The page image for page _iPage showing _file, or numbered when that gives no picture.
    QImage *fillPageImage(const int &_iPage, const PictureFile &_file);
    PictureFolder currentFolder() const;
    bool loadPicture(const PictureFile &_file);
    bool isFlipping() const;
    // Counts the frame just drawn or passed over, _bAtRest when it showed the leaves at rest
    // after a frame that also had them at rest, and turns a leaf on every hundredth.
    void countFrame(const bool &_bAtRest);
    void paintNumberedPage(const int &_iPage);
    void prepareTurn(BookLeaf &_leafN, BookLeaf &_leafM);
    void watchFolder();
    void prefetchWhenAtRest(std::vector<int> _vPages);

    QString sIniFile;
    int iPage = 0;
    std::unique_ptr<QImage> pImage;
    QString sFilePath;
    std::vector<std::unique_ptr<BookLeaf>> vecLeaves;
    std::unique_ptr<PicturePrefetcher> pPrefetcher;
    // The picture file for the first leaf's back, while it is still being decoded.
    PictureFile fileBackOwed;
    int iPageBackOwed = 0;
    // Pages whose pictures are to be decoded ahead once the book is at rest.
    std::vector<int> vecPagesAhead;

    // Frames in a row, the last one included, that showed both leaves at rest after a frame
    // that also had them at rest; none since a turn was prepared. While there is one, the
    // next frame would be the one on screen.
    int iFramesAtRest = 0;

    static int iFrameCount;
};
