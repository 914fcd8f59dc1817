#pragma once

#include <QStringList>
#include <QTemporaryDir>

class QProcess;

// An ordinary user for the screen-saver daemons, which refuse to start savers as root: when
// the tests run as root, "nobody" with a home of its own in a temporary folder; otherwise the
// test's own user with that home. Commands run with a plain environment: that home, the test's
// display and the system's PATH.
class DaemonUser
{
public:
    DaemonUser();

    bool isValid() const { return dir.isValid(); }
    QString home() const { return dir.path(); }
    // Hands the home and everything written into it to the user.
    bool give() const;
    // Runs a command as the user and gives its exit code, -1 when it did not end normally.
    int run(const QStringList &_listCommand) const;
    void start(QProcess &_process, const QStringList &_listCommand) const;
    // The command line that runs _listCommand as the user.
    QStringList asUser(const QStringList &_listCommand) const;

private:
    QTemporaryDir dir;
};
