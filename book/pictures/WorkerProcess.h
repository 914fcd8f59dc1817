#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

class QProcess;
class WorkerLimits;

// A helper process of the saver, the program started once more with a helper's command line,
// seen from the saver: started under the helpers' limits, told from another program by its
// first words, and read from without ever waiting past a deadline or a stop asked for by more
// than a moment. Blocking: meant for a thread of its own. One that does not die when killed
// (held by a file system that does not answer) is left to die when it can: nothing waits.
// The helper's own side is runHelper().
class WorkerProcess
{
public:
    enum class Wait {
        Ready,
        Ended,
        TimedOut,
        Stopped,
        // The process could not be started, or not put under the limits.
        NotStarted,
    };
    using Clock = std::chrono::steady_clock;

    // How often a wait looks whether it is asked to stop.
    static constexpr int kPollMs = 40;

    // _sProgram with _listArguments, under _limits, which outlive this; _sGreeting is what
    // the helper says first.
    WorkerProcess(const QString &_sProgram, const QStringList &_listArguments,
                  const QByteArray &_sGreeting, const WorkerLimits &_limits);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess &) = delete;
    WorkerProcess &operator=(const WorkerProcess &) = delete;

    // Only the saver can be a helper, so that no other program that links the pictures (a
    // test's, a benchmark's) is ever started as one.
    static bool isSaverProgram(const QString &_sProgram);
    // The arguments that start a helper with the option _pOption for this process, and
    // whether a command line is one.
    static QStringList helperArguments(const char *_pOption);
    static bool isHelperCommandLine(const int &_iArgc, char **_ppArgv, const char *_pOption);

    // Starts the helper and waits for its greeting: Ready; NotStarted; Ended when the program
    // is no helper; TimedOut or Stopped, and it is ended.
    Wait start(const std::function<bool()> &_isStopped);
    bool isRunning() const;
    // Whether it was started and not ended since, whether it still runs or not.
    bool isStarted() const;
    // Waits until _iBytes can be read, the helper has ended, _deadline has come or
    // _isStopped() says so.
    Wait waitFor(const qint64 &_iBytes, const Clock::time_point &_deadline,
                 const std::function<bool()> &_isStopped);
    bool write(const QByteArray &_sBytes);
    QByteArray read(const qint64 &_iBytes);
    bool read(char *_pBytes, const qint64 &_iBytes);
    // Kills the helper, if any.
    void end();

    // The helper's whole life, _serve's exit code: takes the limits for the program whose
    // process id follows _pOption as its one argument, makes the application object, says
    // _pGreeting and runs behind the frames, as the saver's other work does (its start does
    // not, for the first page waits for it). _serve is given the stream the answers go to,
    // which was standard output; everything else written there goes to standard error from
    // then on, so that a library that prints cannot break the wire. Ends at once when started
    // by anything but its parent.
    static int runHelper(int _iArgc, char **_ppArgv, const char *_pOption,
                         const qint64 &_iMemoryBytes, const char *_pGreeting,
                         const std::function<int(std::FILE *)> &_serve);

private:
    static std::FILE *answerStream();
    const QString sProgram;
    const QStringList listArguments;
    const QByteArray sGreeting;
    const WorkerLimits &limits;
    std::unique_ptr<QProcess> pProcess;
};
