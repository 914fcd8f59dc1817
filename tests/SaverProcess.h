#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// "Pavona.scr" started as the screen-saver launcher starts it, from its own copy in a
// temporary folder so that the settings file beside it belongs to this test alone; so does
// the user's configuration folder, "config" in the same folder.
class SaverProcess
{
public:
    SaverProcess();
    // A copy of _sExecutable run by the command _listRunner (Wine, say) with the copy's path
    // as its last argument, in _environment.
    SaverProcess(const QString &_sExecutable, const QStringList &_listRunner,
                 const QProcessEnvironment &_environment);
    ~SaverProcess();

    QString folder() const { return dir.path(); }
    // Where the program keeps its settings while no file lies beside it.
    QString userSettingsFile() const { return dir.filePath("config/pavona/Pavona.ini"); }
    // For the next start: the variable set to _sValue, or removed when _sValue is null.
    void setVariable(const QString &_sName, const QString &_sValue);
    QString executable() const { return dir.filePath("Pavona.scr"); }
    void start(const QStringList &_listArguments);
    bool waitForExit(const int &_iMilliseconds = 10000);
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    qint64 pid() const { return process.processId(); }
    int exitCode() const { return process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }
    // All the program wrote to standard error so far; asking again gives it again.
    const QByteArray &standardError();

private:
    QTemporaryDir dir;
    QStringList listRunner;
    QProcess process;
    QByteArray sError;
};
