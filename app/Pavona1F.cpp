#include "Pavona1F.h"

#include "platform/SaverPlatform.h"

namespace
{
// A window that appears under a resting mouse gets a few moves of its own; only more
// than this many mean that someone is at the mouse.
constexpr std::uint8_t kIgnoredMoves = 10;
} // namespace

Pavona1F::Pavona1F(QWidget *parent) : QtBook(parent)
{
    // The book fills this window alone: its frames need no composition. Before the window
    // is made, which then gets what these frames need.
    setDirectFrames(true);
    SaverPlatform::setScreenSaverRunning(true);
}

Pavona1F::~Pavona1F()
{
    SaverPlatform::setScreenSaverRunning(false);
}

void Pavona1F::mousePressEvent(QMouseEvent *)
{
    close();
}

void Pavona1F::mouseMoveEvent(QMouseEvent *)
{
    const std::uint8_t iBefore = iMoves;
    iMoves = std::uint8_t(iBefore + 1);
    if (iBefore > kIgnoredMoves)
        close();
}

void Pavona1F::keyPressEvent(QKeyEvent *)
{
    close();
}
