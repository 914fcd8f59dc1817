#include "SaverProcess.h"

#include <QFile>

SaverProcess::SaverProcess()
{
    QFile::copy(PAVONA_EXECUTABLE, dir.filePath("Pavona.scr"));
    process.setProgram(dir.filePath("Pavona.scr"));
}

SaverProcess::~SaverProcess()
{
    if (!isRunning())
        return;
    process.kill();
    process.waitForFinished();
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
