#include "MessageLog.h"

std::mutex MessageLog::mutex;
QStringList MessageLog::listMessages;

MessageLog::MessageLog() : previous(qInstallMessageHandler(&MessageLog::note))
{
    const std::lock_guard<std::mutex> lock(mutex);
    listMessages.clear();
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(previous);
}

QStringList MessageLog::messages()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return listMessages;
}

void MessageLog::note(QtMsgType, const QMessageLogContext &, const QString &_sMessage)
{
    const std::lock_guard<std::mutex> lock(mutex);
    listMessages << _sMessage;
}
