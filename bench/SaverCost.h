#pragma once

class QString;
class QSize;

// What the book costs while it runs as the saver runs it, on its own repaint timer: CPU time
// of the whole process (decoding threads and the OpenGL driver's included) per second of wall
// time, and the peak memory of decoding one picture.
class SaverCost
{
public:
    // Cores used on average over _iMeasureMs by a book on _sFolder (generated pages when
    // empty), full screen or in a window of _size, after _iWarmUpMs, which take in the first
    // turn. -1 when the window never shows.
    static double cpuCores(const QString &_sFolder, const QSize &_size, const bool &_bFullScreen,
                           const int &_iWarmUpMs, const int &_iMeasureMs);
    // How far the resident size peaks above where it was while _sFile is made into a page
    // picture, in KiB; _bShown tells whether it gave one.
    static long decodePeakKiB(const QString &_sFile, bool &_bShown);
};
