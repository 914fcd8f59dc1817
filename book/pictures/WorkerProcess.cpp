#include "book/pictures/WorkerProcess.h"

#include "platform/WorkerLimits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace
{
// A helper that has not said its first words in this time, on a machine busy with other
// things, is given up; so is one that does not go when it is killed.
constexpr std::chrono::milliseconds kStartWait(15000);
constexpr int kKillWaitMs = 200;
const QString kSaverFileName = "Pavona.scr";
constexpr int kHelperNice = 10;
} // namespace

WorkerProcess::WorkerProcess(const QString &_sProgram, const QStringList &_listArguments,
                             const QByteArray &_sGreeting, const WorkerLimits &_limits)
    : sProgram(_sProgram), listArguments(_listArguments), sGreeting(_sGreeting), limits(_limits)
{
}

WorkerProcess::~WorkerProcess()
{
    end();
}

bool WorkerProcess::isSaverProgram(const QString &_sProgram)
{
    return QFileInfo(_sProgram).fileName() == kSaverFileName;
}

QStringList WorkerProcess::helperArguments(const char *_pOption)
{
    return {QString(_pOption) + QString::number(QCoreApplication::applicationPid())};
}

bool WorkerProcess::isHelperCommandLine(const int &_iArgc, char **_ppArgv, const char *_pOption)
{
    return _iArgc == 2 && std::strncmp(_ppArgv[1], _pOption, std::strlen(_pOption)) == 0;
}

bool WorkerProcess::isRunning() const
{
    return pProcess && pProcess->state() != QProcess::NotRunning;
}

bool WorkerProcess::isStarted() const
{
    return bool(pProcess);
}

void WorkerProcess::end()
{
    if (!pProcess)
        return;
    pProcess->kill();
    // One that the kernel holds in a file system that does not answer dies when the file
    // system lets it go; nothing waits for that.
    if (!pProcess->waitForFinished(kKillWaitMs))
        pProcess.release();
    pProcess.reset();
}

WorkerProcess::Wait WorkerProcess::start(const std::function<bool()> &_isStopped)
{
    pProcess = std::make_unique<QProcess>();
    // What a helper says goes where the saver's own messages go.
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->start(sProgram, listArguments);
    if (!pProcess->waitForStarted() || !limits.adopt(pProcess->processId())) {
        end();
        return Wait::NotStarted;
    }
    const Wait wait = waitFor(sGreeting.size(), Clock::now() + kStartWait, _isStopped);
    if (wait == Wait::Ready && pProcess->read(sGreeting.size()) == sGreeting)
        return Wait::Ready;
    end();
    return wait == Wait::Ready ? Wait::Ended : wait;
}

WorkerProcess::Wait WorkerProcess::waitFor(const qint64 &_iBytes,
                                           const Clock::time_point &_deadline,
                                           const std::function<bool()> &_isStopped)
{
    while (pProcess->bytesAvailable() < _iBytes) {
        if (_isStopped())
            return Wait::Stopped;
        if (pProcess->state() == QProcess::NotRunning)
            return Wait::Ended;
        if (Clock::now() >= _deadline)
            return Wait::TimedOut;
        if (!pProcess->waitForReadyRead(kPollMs) && pProcess->state() == QProcess::NotRunning &&
            pProcess->bytesAvailable() < _iBytes)
            return Wait::Ended;
    }
    return Wait::Ready;
}

bool WorkerProcess::write(const QByteArray &_sBytes)
{
    return pProcess->write(_sBytes) == _sBytes.size();
}

QByteArray WorkerProcess::read(const qint64 &_iBytes)
{
    return pProcess->read(_iBytes);
}

bool WorkerProcess::read(char *_pBytes, const qint64 &_iBytes)
{
    return pProcess->read(_pBytes, _iBytes) == _iBytes;
}

std::FILE *WorkerProcess::answerStream()
{
#ifdef Q_OS_WIN
    // The C runtime's descriptors start in text mode, which would write every line feed in
    // the answers as two bytes; _fdopen's "b" leaves the descriptor's mode as it is.
    _setmode(_fileno(stdin), _O_BINARY);
    const int iAnswers = _dup(_fileno(stdout));
    _dup2(_fileno(stderr), _fileno(stdout));
    if (iAnswers < 0 || _setmode(iAnswers, _O_BINARY) < 0)
        return nullptr;
    return _fdopen(iAnswers, "wb");
#else
    const int iAnswers = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return iAnswers < 0 ? nullptr : ::fdopen(iAnswers, "wb");
#endif
}

int WorkerProcess::runHelper(int _iArgc, char **_ppArgv, const char *_pOption,
                             const qint64 &_iMemoryBytes, const char *_pGreeting,
                             const std::function<int(std::FILE *)> &_serve)
{
    bool bNumber = false;
    const qint64 iParent = QByteArray(_ppArgv[1] + std::strlen(_pOption)).toLongLong(&bNumber);
    if (!bNumber || !WorkerLimits::limitSelf(iParent, _iMemoryBytes))
        return 1;
    std::FILE *pAnswers = answerStream();
    if (!pAnswers)
        return 1;
    // The image plugins are found as the saver finds them.
    QCoreApplication application(_iArgc, _ppArgv);
    if (std::fwrite(_pGreeting, 1, std::strlen(_pGreeting), pAnswers) != std::strlen(_pGreeting) ||
        std::fflush(pAnswers) != 0)
        return 1;
#ifndef Q_OS_WIN
    ::setpriority(PRIO_PROCESS, 0, kHelperNice);
#endif
    return _serve(pAnswers);
}
