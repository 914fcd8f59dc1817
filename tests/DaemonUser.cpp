/*
 * Runs a test's commands in a bare environment with a temporary home, as another user when the
 * test is root. run() goes through start(), which takes its command line from asUser(). Files
 * written as root stay root's until give(), so call it after writing them.
 */
#include "DaemonUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace
{

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

DaemonUser::DaemonUser()
{
    // QTemporaryDir makes a folder that only its owner can enter; "nobody" has to get in too.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
    QDir().mkpath(dir.filePath("runtime"));
    QFile::setPermissions(dir.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool DaemonUser::give() const
{
    // Without root nothing changes hands, and that counts as success.
    return !isRoot() || QProcess::execute("chown", {"-R", "nobody:nogroup", dir.path()}) == 0;
}

QStringList DaemonUser::asUser(const QStringList &_listCommand) const
{
    // "env -i" drops all variables but those listed here.
    QStringList listCommand{"env",
                            "-i",
                            "HOME=" + dir.path(),
                            "DISPLAY=" + qEnvironmentVariable("DISPLAY"),
                            "PATH=/usr/local/bin:/usr/bin:/bin",
                            "XDG_RUNTIME_DIR=" + dir.filePath("runtime"),
                            "LANG=C.UTF-8"};
    if (isRoot())
        listCommand =
            QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} +
            listCommand;
    return listCommand + _listCommand;
}

int DaemonUser::run(const QStringList &_listCommand) const
{
    QProcess process;
    start(process, _listCommand);
    // After 60 seconds the result is -1, and the QProcess destructor kills the command.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void DaemonUser::start(QProcess &_process, const QStringList &_listCommand) const
{
    const QStringList listCommand = asUser(_listCommand);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(listCommand.first(), listCommand.mid(1));
    _process.waitForStarted();
}
