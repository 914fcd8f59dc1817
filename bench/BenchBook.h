#pragma once

#include "BookProbe.h"

#include <QString>

// A book view for the benchmark: as a probe, its repaint timer is stopped, so frames come only
// when the benchmark asks; several frames can go into one paint to run through turns quickly.
class BenchBook : public BookProbe
{
public:
    explicit BenchBook(const QString &_sFolder);

    // Draws _iFrames frames of the book, turns included, without showing them: into one pixel
    // of the view's framebuffer, outside any paint. Each counts as a frame of the book.
    void runFrames(const int &_iFrames);
    QString renderer();

    // Frames drawn by every book so far: the book's own program-wide count, seen from outside.
    static int framesDrawn() { return iFramesDrawn; }
    // Whether the next frame drawn by any book prepares a turn.
    static bool isNextFrameTurn() { return framesUntilTurn() == 1; }
    // How many frames from now the next frame that prepares a turn is drawn: 1 to 100.
    static int framesUntilTurn() { return kFramesPerTurn - iFramesDrawn % kFramesPerTurn; }

protected:
    void drawScene() override;

private:
    static int iFramesDrawn;
};
