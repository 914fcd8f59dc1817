#pragma once

#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Every message Qt or the program gives while a test watches, from any thread; one watch at a
// time.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    static QStringList messages();

private:
    static void note(QtMsgType _type, const QMessageLogContext &_context, const QString &_sMessage);

    QtMessageHandler previous;
    static std::mutex mutex;
    static QStringList listMessages;
};
