/*
 * Runs a private copy of an executable as a child process. The constructors make the copy in the
 * temporary folder and settle program and environment, start() adds the arguments, and the
 * destructor kills a child that still runs.
 */
#include "SaverProcess.h"

#include <QFile>

SaverProcess::SaverProcess()
    : SaverProcess(PAVONA_EXECUTABLE, {}, QProcessEnvironment::systemEnvironment())
{
    setVariable("XDG_CONFIG_HOME", dir.filePath("config"));
}

// The first word of the runner plus the copy's path becomes the program, the rest leads the
// arguments: {"wine"} leaves the path in listRunner, {} makes the copy itself the program.
SaverProcess::SaverProcess(const QString &_sExecutable, const QStringList &_listRunner,
                           const QProcessEnvironment &_environment)
    : listRunner(_listRunner + QStringList{executable()})
{
    QFile::copy(_sExecutable, executable());
    process.setProgram(listRunner.takeFirst());
    process.setProcessEnvironment(_environment);
}

SaverProcess::~SaverProcess()
{
    if (!isRunning())
        return;
    process.kill();
    process.waitForFinished();
}

void SaverProcess::setVariable(const QString &_sName, const QString &_sValue)
{
    QProcessEnvironment environment = process.processEnvironment();
    // An empty environment means the child inherits the parent's; inserting into it directly would
    // leave the child that one variable alone.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    if (_sValue.isNull())
        environment.remove(_sName);
    else
        environment.insert(_sName, _sValue);
    process.setProcessEnvironment(environment);
}

void SaverProcess::start(const QStringList &_listArguments)
{
    process.setArguments(listRunner + _listArguments);
    process.start();
    process.waitForStarted();
}

bool SaverProcess::waitForExit(const int &_iMilliseconds)
{
    // waitForFinished() answers false for a process that has already ended.
    return !isRunning() || process.waitForFinished(_iMilliseconds);
}

const QByteArray &SaverProcess::standardError()
{
    sError += process.readAllStandardError();
    return sError;
}
