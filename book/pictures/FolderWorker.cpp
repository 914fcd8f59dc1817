/*
 * Runs the worker's end of the folder listing and holds the message format that both ends share.
 * serve() reads the scope once, begins a PictureFolder and then answers requests in the order they
 * come, until its input ends. A message is a length followed by that many bytes of fields, written
 * with QDataStream at one fixed version. The count of names already sent lives in serve() and is
 * moved on by answer(), so it holds for one listing only.
 */
#include "book/pictures/FolderWorker.h"

#include "book/pictures/PictureFolder.h"
#include "book/pictures/WorkerProcess.h"

#include <QDataStream>
#include <QIODevice>

namespace
{

// The answer to _ask, with its fields still in _in; false for no request of the saver's.
bool answer(const FolderWorker::Ask &_ask, QDataStream &_in, PictureFolder &_folder,
            const PictureFolder::Scope &_scope, int &_iSent, QDataStream &_out)
{
    switch (_ask) {
    case FolderWorker::Ask::ListMore: {
        qint64 iBudgetMs = 0;
        _in >> iBudgetMs;
        const bool bComplete = _folder.listMore(iBudgetMs);
        // A listing only adds names after those it has: the saver is sent the new ones.
        const QStringList listFiles = _folder.files();
        _out << bComplete << listFiles.mid(_iSent);
        // With 30 names sent and 40 listed, mid(30) sends the last 10 and the count becomes 40;
        // with nothing new the list sent is empty.
        _iSent = listFiles.size();
        return true;
    }
    case FolderWorker::Ask::WorthListing:
        _out << _folder.isWorthListing(_scope);
        return true;
    case FolderWorker::Ask::FileForPage: {
        qint32 iPage = 0;
        _in >> iPage;
        const PictureFile file = _folder.fileForPage(iPage);
        _out << file.path() << file.size() << file.modified();
        return true;
    }
    }
    // Reached by a number that is no Ask, since serve() casts what it read without checking it.
    return false;
}

} // namespace

bool FolderWorker::isWorkerCommandLine(const int &_iArgc, char **_ppArgv)
{
    return WorkerProcess::isHelperCommandLine(_iArgc, _ppArgv, kOption);
}

QStringList FolderWorker::arguments()
{
    return WorkerProcess::helperArguments(kOption);
}

int FolderWorker::streamVersion()
{
    return QDataStream::Qt_5_6;
}

// Three bytes of fields go out as 00 00 00 03 and then the three bytes, as QDataStream writes
// numbers with the high byte first.
QByteArray FolderWorker::message(const QByteArray &_sFields)
{
    QByteArray sMessage;
    QDataStream length(&sMessage, QIODevice::WriteOnly);
    length << quint32(_sFields.size());
    return sMessage + _sFields;
}

quint32 FolderWorker::messageLength(const QByteArray &_sLength)
{
    quint32 iLength = 0;
    QDataStream length(_sLength);
    length >> iLength;
    // Too few bytes give a length above the limit, so one comparison by the caller covers both
    // cases.
    return length.status() == QDataStream::Ok ? iLength : kLongestMessage + 1;
}

bool FolderWorker::readMessage(std::FILE *_pIn, QByteArray &_sFields)
{
    QByteArray sLength(kLengthBytes, Qt::Uninitialized);
    if (std::fread(sLength.data(), 1, size_t(kLengthBytes), _pIn) != size_t(kLengthBytes))
        return false;
    const quint32 iLength = messageLength(sLength);
    // Checked before memory is taken for the fields. A length of 0 passes and gives an empty
    // message.
    if (iLength > kLongestMessage)
        return false;
    _sFields = QByteArray(int(iLength), Qt::Uninitialized);
    return std::fread(_sFields.data(), 1, iLength, _pIn) == iLength;
}

bool FolderWorker::writeMessage(std::FILE *_pOut, const QByteArray &_sFields)
{
    const QByteArray sMessage = message(_sFields);
    // Without the flush the answer could stay in the buffer while the saver waits for it and sends
    // nothing more.
    return std::fwrite(sMessage.constData(), 1, size_t(sMessage.size()), _pOut) ==
               size_t(sMessage.size()) &&
           std::fflush(_pOut) == 0;
}

int FolderWorker::run(int _iArgc, char **_ppArgv)
{
    return WorkerProcess::runHelper(_iArgc, _ppArgv, kOption, kMemoryBound, kGreeting, serve);
}

// Returns 0 when the input ends, also in the middle of a message, or brings one that is too long;
// 1 when the scope or a request cannot be read or an answer cannot be written.
int FolderWorker::serve(std::FILE *_pAnswers)
{
    QByteArray sFields;
    if (!readMessage(stdin, sFields))
        return 1;
    PictureFolder::Scope scope;
    QDataStream named(sFields);
    named.setVersion(streamVersion());
    named >> scope.sFilePath >> scope.bSubfolders >> scope.bAllFormats;
    if (named.status() != QDataStream::Ok)
        return 1;
    PictureFolder folder = PictureFolder::begun(scope);
    int iSent = 0;
    while (readMessage(stdin, sFields)) {
        QDataStream in(sFields);
        in.setVersion(streamVersion());
        qint32 iAsk = -1;
        in >> iAsk;
        QByteArray sAnswer;
        QDataStream out(&sAnswer, QIODevice::WriteOnly);
        out.setVersion(streamVersion());
        // The status of in is looked at after answer() has read the request's own fields, so a
        // request cut short is not answered.
        if (!answer(Ask(iAsk), in, folder, scope, iSent, out) || in.status() != QDataStream::Ok ||
            !writeMessage(_pAnswers, sAnswer))
            return 1;
    }
    return 0;
}
