#include "Pavona2F.h"

#include "platform/SaverPlatform.h"

Pavona2F::Pavona2F(const qintptr &_iHost, QWidget *parent) : QtBook(parent)
{
    // The book fills this window alone: its frames need no composition. Before the window
    // is made, which then gets what these frames need.
    setDirectFrames(true);
    bInHost = SaverPlatform::embedIntoHost(*this, _iHost);
}

Pavona2F::~Pavona2F() = default;

bool Pavona2F::nativeEvent(const QByteArray &eventType, void *message, long *)
{
    if (!SaverPlatform::isCloseMessage(eventType, message, *this))
        return false;
    close();
    return true;
}
