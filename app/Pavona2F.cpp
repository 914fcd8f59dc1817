/*
 * Embeds a book in a foreign host window and turns the platform's close message into close();
 * other native messages pass on.
 */
#include "Pavona2F.h"

#include "platform/SaverPlatform.h"

Pavona2F::Pavona2F(const qintptr &_iHost, QWidget *parent) : QtBook(parent)
{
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
