#pragma once

#include "book/QtBook.h"

// The preview window: lives inside a host window of the display control panel, fills its
// client area and closes when its own native window is destroyed or asked to close.
class Pavona2F : public QtBook
{
    Q_OBJECT

public:
    Pavona2F(const qintptr &_iHost, QWidget *parent = nullptr);
    ~Pavona2F() override;

    // Whether the window lives inside its host; without one it must not be shown.
    bool isInHost() const { return bInHost; }

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    bool bInHost = false;
};
