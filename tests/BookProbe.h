#pragma once

#include "book/QtBook.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

// A book view for tests: frames are rendered on demand, and the page on either side of
// the spine can be read back and recognised.
class BookProbe : public QtBook
{
public:
    // Nothing shown on that side.
    static constexpr int kEmpty = -1;

    explicit BookProbe(const QSize &_size = QSize(400, 400));

    // The page image for page _iPage, read from the folder there and then; the running book
    // never waits so.
    QImage pageImage(const int &_iPage) const;
    using QtBook::isPrefetchIdle;

    // Waits until the background has made what was asked of it, 30 s at most: on a busy
    // machine a decoding takes its time. False when it has not.
    bool waitForPictures();

    // Renders the next frame and returns it.
    QImage nextFrame();
    // The part of a frame where the right-hand or the left-hand page lies at rest.
    QRect pageRect(const bool &_bRight) const;
    // The same for a book that fills _view.
    static QRect pageRect(const QSize &_view, const bool &_bRight);
    // A point in the upper part of a resting page of a book that fills _view, clear of the
    // page number.
    static QPoint pageSpot(const QSize &_view, const bool &_bRight);
    // A white page with the number _iPage, made here as the book's generated pages should look,
    // to tell which number a page shows; its text is drawn at _iDpi.
    static QImage numberedPage(const int &_iPage, const int &_iDpi);
    // The numbered page (0 to _iCandidates - 1) that the side of the frame shows most
    // closely, or kEmpty when that side is black.
    int recognisePage(const QImage &_frame, const bool &_bRight, const int &_iCandidates = 10);
    // The mean colour of the middle of a resting page.
    QColor pageColor(const QImage &_frame, const bool &_bRight) const;
    int frameCount() const { return iFrames; }

private:
    int iFrames = 0;
};
