#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The saver's helper processes on this machine, as /proc lists them.
class HelperProcesses
{
public:
    // The processes that the process _iParent started with the helper option _pOption.
    static QList<qint64> of(const qint64 &_iParent, const char *_pOption);
};
