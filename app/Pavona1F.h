#pragma once

#include "book/QtBook.h"

#include <cstdint>

// The full-screen saver window. While it exists the system knows a screen saver runs;
// it closes on a key press, a mouse-button press or the twelfth mouse movement.
class Pavona1F : public QtBook
{
    Q_OBJECT

public:
    explicit Pavona1F(QWidget *parent = nullptr);
    ~Pavona1F() override;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    // Mouse movements this window was handed, its covers' included; wraps, never reset.
    std::uint8_t iMoves = 0;
};
