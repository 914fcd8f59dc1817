#include "HelperProcesses.h"

#include <QDir>
#include <QFile>

QList<qint64> HelperProcesses::of(const qint64 &_iParent, const char *_pOption)
{
    QList<qint64> listHelpers;
    const QByteArray sOption = _pOption + QByteArray::number(_iParent);
    for (const QString &sPid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + sPid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(sOption))
            listHelpers << sPid.toLongLong();
    }
    return listHelpers;
}
