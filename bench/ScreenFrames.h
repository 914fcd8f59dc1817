#pragma once

class QWidget;

// Frames of a full-screen OpenGL widget, painted when asked rather than by a timer.
class ScreenFrames
{
public:
    // Covers the screen as the full-screen saver does; false when the window never shows.
    static bool show(QWidget &_view);
    // Paints one frame as a repaint timer would; returns its wall time in milliseconds.
    static double paint(QWidget &_view);
};
