#pragma once

#include <QAbstractNativeEventFilter>

// Swallows X errors before Qt prints them. The only ones a saver meets are about windows
// that a host took away with it, and there is nobody to report them to.
class XErrorFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &_sEventType, void *_pMessage, long *) override;
};
