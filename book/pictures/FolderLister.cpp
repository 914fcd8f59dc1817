/*
 * Lists a picture folder either by asking a worker process or through a PictureFolder in this
 * process, behind the same calls. The worker is started by the first request, is told the scope,
 * and then answers one request at a time through ask(). Of pWorker and pHere one at most is set;
 * after giveUp() neither is, and the names that came stay in listFiles. A worker that turns out to
 * be none is replaced by pHere in the middle of a call, so callers look at pHere again after
 * ask().
 */
#include "book/pictures/FolderLister.h"

#include "book/pictures/FolderWorker.h"
#include "book/pictures/WorkerProcess.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

namespace
{

// The fields of a request: what is asked, and then its own.
class Request
{
public:
    explicit Request(const FolderWorker::Ask &_ask) : stream(&sFields, QIODevice::WriteOnly)
    {
        stream.setVersion(FolderWorker::streamVersion());
        stream << qint32(_ask);
    }
    // The type of the value decides how many bytes are written, so it must be the type that the
    // worker reads: qint64 for the budget, qint32 for a page.
    template <typename T> Request &operator<<(const T &_value)
    {
        stream << _value;
        return *this;
    }
    QByteArray fields() const { return sFields; }

private:
    // Declared before the stream, which writes into it, so that it is built first and destroyed
    // last.
    QByteArray sFields;
    QDataStream stream;
};

} // namespace

FolderLister::FolderLister() = default;

// A path that can name no folder gives a listing that is whole and empty at once, with neither a
// worker nor a listing here. Otherwise nothing is listed yet; the worker is not even started
// before the first request.
FolderLister::FolderLister(const PictureFolder::Scope &_scope, const QString &_sProgram,
                           const WorkerLimits &_limits, const std::function<bool()> &_isStopped)
    : scope(_scope), bListed(true), bComplete(!PictureFolder::isFolderName(_scope.sFilePath)),
      isStopped(_isStopped)
{
    if (bComplete)
        return;
    if (WorkerProcess::isSaverProgram(_sProgram))
        pWorker = std::make_unique<WorkerProcess>(_sProgram, FolderWorker::arguments(),
                                                  QByteArray(FolderWorker::kGreeting), _limits);
    else
        pHere = std::make_unique<PictureFolder>(PictureFolder::begun(_scope));
}

// Defined here, where WorkerProcess is a complete type, because the header only declares it and
// the unique_ptr must be able to delete it.
FolderLister::~FolderLister() = default;
FolderLister::FolderLister(FolderLister &&) = default;
FolderLister &FolderLister::operator=(FolderLister &&) = default;

bool FolderLister::isListedByWorker() const
{
    return pWorker && pWorker->isRunning();
}

// False has two outcomes: with pHere set the listing goes on in this process, and without it the
// listing has been given up.
bool FolderLister::startWorker()
{
    const WorkerProcess::Wait started = pWorker->start(isStopped);
    if (started == WorkerProcess::Wait::Ended) {
        // The program answers as no worker: the listing is made here.
        pWorker.reset();
        pHere = std::make_unique<PictureFolder>(PictureFolder::begun(scope));
        return false;
    }
    // The scope is the first message and gets no answer; the worker reads these fields in this
    // same order before it takes requests.
    QByteArray sNamed;
    QDataStream named(&sNamed, QIODevice::WriteOnly);
    named.setVersion(FolderWorker::streamVersion());
    named << scope.sFilePath << scope.bSubfolders << scope.bAllFormats;
    if (started != WorkerProcess::Wait::Ready || !pWorker->write(FolderWorker::message(sNamed))) {
        giveUp();
        return false;
    }
    return true;
}

bool FolderLister::ask(const QByteArray &_sFields, QByteArray &_sAnswer)
{
    if (!pWorker)
        return false;
    // Started once: one started again would list from the start, and the names that came
    // would come twice; one that ended meanwhile fails below.
    if (!pWorker->isStarted() && !startWorker())
        return false;
    // A file system may take as long as it takes; only a stop ends the wait.
    const WorkerProcess::Clock::time_point never = WorkerProcess::Clock::time_point::max();
    if (!pWorker->write(FolderWorker::message(_sFields)) ||
        pWorker->waitFor(FolderWorker::kLengthBytes, never, isStopped) !=
            WorkerProcess::Wait::Ready) {
        giveUp();
        return false;
    }
    // A length that cannot be read comes back as one above the longest message, so the check below
    // refuses it too.
    const quint32 iLength = FolderWorker::messageLength(pWorker->read(FolderWorker::kLengthBytes));
    if (iLength > FolderWorker::kLongestMessage ||
        pWorker->waitFor(qint64(iLength), never, isStopped) != WorkerProcess::Wait::Ready) {
        giveUp();
        return false;
    }
    _sAnswer = pWorker->read(qint64(iLength));
    return true;
}

// Dropping the worker makes every later ask() fail at once, and the time noted here lets
// isWorthListing() hold off a new attempt.
void FolderLister::giveUp()
{
    pWorker.reset();
    bComplete = true;
    iGivenUpAt = QDateTime::currentMSecsSinceEpoch();
}

void FolderLister::takeHere()
{
    bComplete = pHere->isComplete();
    listFiles = pHere->files();
}

bool FolderLister::listMore(const qint64 &_iBudgetMs)
{
    if (bComplete)
        return true;
    // Without an answer bComplete is true here, since a failed ask() that leaves no pHere has
    // given up; the caller then stops asking for more.
    if (!pHere) {
        QByteArray sAnswer;
        const bool bAnswered =
            ask((Request(FolderWorker::Ask::ListMore) << _iBudgetMs).fields(), sAnswer);
        // A program that answers as no worker has the listing made here from now on.
        if (!pHere)
            return bAnswered ? takeListed(sAnswer) : bComplete;
    }
    pHere->listMore(_iBudgetMs);
    takeHere();
    return bComplete;
}

bool FolderLister::takeListed(const QByteArray &_sAnswer)
{
    QDataStream answer(_sAnswer);
    answer.setVersion(FolderWorker::streamVersion());
    bool bWhole = false;
    QStringList listNew;
    answer >> bWhole >> listNew;
    // Checked before anything is taken over, so a damaged answer adds no names and ends the
    // listing with those it had.
    if (answer.status() != QDataStream::Ok) {
        giveUp();
        return true;
    }
    bComplete = bWhole;
    listFiles += listNew;
    return bComplete;
}

PictureFile FolderLister::fileForPage(const int &_iPage)
{
    if (pHere)
        return pHere->fileForPage(_iPage);
    QByteArray sAnswer;
    // With no names there is no page to look up, and the worker is spared the question.
    if (listFiles.isEmpty() ||
        !ask((Request(FolderWorker::Ask::FileForPage) << qint32(_iPage)).fields(), sAnswer))
        return PictureFile();
    QDataStream answer(sAnswer);
    answer.setVersion(FolderWorker::streamVersion());
    QString sPath;
    qint64 iSize = -1;
    qint64 iModified = -1;
    answer >> sPath >> iSize >> iModified;
    if (answer.status() != QDataStream::Ok)
        return PictureFile();
    return PictureFile(sPath, iSize, iModified);
}

// Another scope, or a listing still under way, is worth listing without asking anyone. After a
// failure the answer stays false until PictureFolder::kTreeCheckMs has passed since iGivenUpAt.
bool FolderLister::isWorthListing(const PictureFolder::Scope &_scope)
{
    if (!isOf(_scope) || !bComplete)
        return true;
    if (pHere)
        return pHere->isWorthListing(_scope);
    if (!pWorker)
        return QDateTime::currentMSecsSinceEpoch() >= iGivenUpAt + PictureFolder::kTreeCheckMs;
    QByteArray sAnswer;
    bool bWorth = false;
    // The failure has just set iGivenUpAt, so the wait before another listing starts now.
    if (!ask(Request(FolderWorker::Ask::WorthListing).fields(), sAnswer))
        return false;
    QDataStream answer(sAnswer);
    answer.setVersion(FolderWorker::streamVersion());
    answer >> bWorth;
    return bWorth;
}
