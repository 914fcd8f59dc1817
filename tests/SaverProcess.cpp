#include "SaverProcess.h"

#include <QFile>

SaverProcess::SaverProcess()
{
    QFile::copy(PAVONA_EXECUTABLE, dir.filePath("Pavona.scr"));
    process.setProgram(dir.filePath("Pavona.scr"));
    setVariable("XDG_CONFIG_HOME", dir.filePath("config"));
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
    process.setArguments(_listArguments);
    process.start();
    process.waitForStarted();
}

bool SaverProcess::waitForExit(const int &_iMilliseconds)
{
    // waitForFinished() answers false for a process that has already ended.
    return !isRunning() || process.waitForFinished(_iMilliseconds);
}
