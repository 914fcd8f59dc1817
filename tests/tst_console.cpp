// The program's answers on the terminal: usage, version, the messages about a wrong daemon
// option, and the folder that "--folder" means.

#include "PictureFixtures.h"
#include "app/DaemonOptions.h"
#include "app/XscreensaverList.h"
#include "settings/model/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// One command on the user's xscreensaver list.
using ListEdit = XscreensaverList::Outcome (XscreensaverList::*)() const;

// The exit code starts at -1 and stays there after a timeout, a crash or a failed start, so such a
// run can match neither the 0 nor the 1 that the tests compare with.
struct Run {
    int iExitCode = -1;
    QByteArray sOutput;
    QByteArray sError;
};

// Blocks until the program has ended. The given environment replaces the inherited one as a whole,
// which is why the callers start from a copy of the system's and change single names in it.
Run runProgram(const QStringList &_listArguments, const QProcessEnvironment &_environment)
{
    QProcess process;
    process.setProcessEnvironment(_environment);
    process.start(PAVONA_EXECUTABLE, _listArguments);
    Run result;
    // The wait gives up after 30 seconds and also fails if the program never started. A crash ends
    // the wait in time, so the exit status has to be asked as well before the code counts.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        result.iExitCode = process.exitCode();
    else
        process.kill();
    // The two channels are kept apart, so a test can demand an empty error channel while it
    // searches the output.
    result.sOutput = process.readAllStandardOutput();
    result.sError = process.readAllStandardError();
    return result;
}

} // namespace

// QtTest carries column values in a QVariant, which needs the list of member pointers known as a
// metatype. The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<ListEdit>)

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot ending in "_data" first and then runs its partner once for each row,
    // so the columns named in the one must match the QFETCH names and types in the other.
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void daemonOptionErrors_data();
    void daemonOptionErrors();
    void folderOption_data();
    void folderOption();
    void xscreensaverEdits_data();
    void xscreensaverEdits();
};

void TestConsole::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<QStringList>("listShown");
    // SETTINGS stands for the settings file that the program would use.
    const QStringList listUsage{"Usage: pavona",
                                "--root",
                                "XSCREENSAVER_WINDOW",
                                "--window-id ID",
                                "--folder DIR",
                                "--subfolders                Subfolders=true",
                                "--no-subfolders             Subfolders=false",
                                "--shuffle                   Order=shuffle",
                                "--no-shuffle                Order=name",
                                "--seconds N                 SecondsPerTurn=N (2 to 3600)",
                                "--fit stretch|whole|fill    Fit=stretch|whole|fill",
                                "--all-formats               AllFormats=true",
                                "--all-screens               AllScreens=true",
                                "--no-all-screens            AllScreens=false",
                                "/s",
                                "/p ID",
                                "--add-to-xscreensaver",
                                "--remove-from-xscreensaver",
                                "--version",
                                "Settings file",
                                "SETTINGS"};
    // The three usage rows share one list: both spellings give the same text, and a "--root" after
    // "--help" must not start the saver.
    QTest::newRow("--help") << QStringList{"--help"} << listUsage;
    QTest::newRow("-h") << QStringList{"-h"} << listUsage;
    QTest::newRow("--help with more") << QStringList{"--help", "--root"} << listUsage;
    // The literals around PAVONA_VERSION join at compile time. The newline belongs to the searched
    // text: for a version 1.2, an output of "Pavona 1.20" would not pass.
    QTest::newRow("--version") << QStringList{"--version"}
                               << QStringList{"Pavona " PAVONA_VERSION "\n",
                                              "Copyright (C) 2026 The Pavona developers",
                                              "GPL-3.0-or-later", "NO WARRANTY"};
}

void TestConsole::answersWithoutDisplay()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QStringList, listShown);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is to answer from its arguments alone, so the display names of the session that
    // runs the tests are taken out of its environment.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("XDG_CONFIG_HOME", config.path());
    const Run run = runProgram(listArguments, environment);
    // The error text is compared before the exit code because a failed comparison leaves the test
    // at once, and the text tells more than a number.
    QCOMPARE(run.sError, QByteArray());
    QCOMPARE(run.iExitCode, 0);
    // The child got this folder through its own environment. SettingsFile::location() runs in the
    // test's process, so the variable has to be set here too, before the call, for both to arrive
    // at the same path.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString sSettings = SettingsFile::location(QFileInfo(PAVONA_EXECUTABLE).absolutePath());
    // Each text is taken by value because replace() changes it in place. The match heeds case:
    // "SETTINGS" becomes the full path, while "Settings file" is searched as it stands.
    for (QString sText : listShown)
        QVERIFY2(run.sOutput.contains(sText.replace("SETTINGS", sSettings).toUtf8()),
                 qPrintable(sText + " in:\n" + run.sOutput));
}

void TestConsole::daemonOptionErrors_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<QByteArray>("sError");
    // Each expected text is the whole error channel with its line end. The option is named as it
    // was typed, with one dash or two, and without its value: "--speed=3" is reported as
    // "--speed".
    QTest::newRow("unknown option") << QStringList{"--root", "--speed", "3"}
                                    << QByteArray("Pavona: unknown option \"--speed\"\n");
    QTest::newRow("unknown option, one dash")
        << QStringList{"-root", "-speed"} << QByteArray("Pavona: unknown option \"-speed\"\n");
    QTest::newRow("unknown option with a value")
        << QStringList{"--folder", "/tmp", "--speed=3"}
        << QByteArray("Pavona: unknown option \"--speed\"\n");
    QTest::newRow("missing value") << QStringList{"--root", "--window-id"}
                                   << QByteArray("Pavona: missing value after \"--window-id\"\n");
    // Without a mode before them: no dialog that hides the mistake.
    const QByteArray sNeedsMode("Pavona: \"%1\" needs \"--root\" or \"--window-id\" before it\n");
    // QByteArray::replace() works in place, so each row fills a copy of the pattern. This one
    // becomes: Pavona: "--subfolders" needs "--root" or "--window-id" before it.
    QTest::newRow("a setting alone")
        << QStringList{"--subfolders"} << QByteArray(sNeedsMode).replace("%1", "--subfolders");
    QTest::newRow("a setting's opposite alone")
        << QStringList{"--no-shuffle"} << QByteArray(sNeedsMode).replace("%1", "--no-shuffle");
    // Two settings lack a mode here, and just the first is reported, with its single dash kept and
    // "=10" cut off.
    QTest::newRow("a setting with its value, one dash")
        << QStringList{"-seconds=10", "--fit", "whole"}
        << QByteArray(sNeedsMode).replace("%1", "-seconds");
    // This and the next row also lack a mode, yet the more exact message comes first: an unknown
    // name or a missing value outranks the missing "--root".
    QTest::newRow("an unknown option alone")
        << QStringList{"--bogus"} << QByteArray("Pavona: unknown option \"--bogus\"\n");
    QTest::newRow("a setting lacking its value alone")
        << QStringList{"--seconds"} << QByteArray("Pavona: missing value after \"--seconds\"\n");
}

void TestConsole::daemonOptionErrors()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QByteArray, sError);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Xscreensaver can hand over a window through this variable. One left in the environment of
    // the test run must not decide how these command lines are read.
    environment.remove("XSCREENSAVER_WINDOW");
    const Run run = runProgram(listArguments, environment);
    QCOMPARE(run.sError, sError);
    QCOMPARE(run.iExitCode, 1);
}

void TestConsole::folderOption_data()
{
    QTest::addColumn<QString>("sGiven");
    // HOME stands for the user's home, PICTURES for a folder with one picture.
    QTest::addColumn<QString>("sFolder");
    // The rows hold placeholders because the temporary home has no path until the test itself
    // runs.
    QTest::newRow("folder") << "PICTURES"
                            << "PICTURES";
    QTest::newRow("picture chosen by a file chooser") << "PICTURES/red.png"
                                                      << "PICTURES";
    QTest::newRow("typed ~/") << "~/Pictures"
                              << "HOME/Pictures";
    QTest::newRow("typed ~/ and a picture") << "~/Pictures/red.png"
                                            << "HOME/Pictures";
    QTest::newRow("typed ~") << "~"
                             << "HOME";
    // Just a "~" that stands alone or before a slash means the user's home; "~other" comes back
    // unchanged.
    QTest::newRow("~ of another user") << "~other/Pictures"
                                       << "~other/Pictures";
    QTest::newRow("~ not in front") << "PICTURES/~/x"
                                    << "PICTURES/~/x";
    // No such file is written by the test, so there is no picture whose folder could be taken, and
    // the path comes back whole.
    QTest::newRow("missing picture") << "PICTURES/gone.png"
                                     << "PICTURES/gone.png";
}

void TestConsole::folderOption()
{
    QFETCH(QString, sGiven);
    QFETCH(QString, sFolder);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString sPictures = home.filePath("Pictures");
    QVERIFY(QDir().mkpath(sPictures));
    // The picture has to exist on disk for the rows that name red.png, which expect its folder as
    // the answer.
    QVERIFY(PictureFixtures::writeSolid(sPictures + "/red.png", QSize(30, 45), Qt::red));
    const QByteArray sOldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // With a home of /tmp/x, "PICTURES/red.png" becomes "/tmp/x/Pictures/red.png". A "~" is left
    // alone, so turning it into the home folder remains the work of parse().
    const auto expand = [&](QString _sText) {
        return _sText.replace("PICTURES", sPictures).replace("HOME", home.path());
    };
    DaemonOptions options;
    const bool bParsed = options.parse({"pavona", "--root", "--folder", expand(sGiven)}, "");
    // Restored before the first check, since a failing QVERIFY returns at once and would leave
    // HOME pointing at a folder that is deleted with the test's locals.
    qputenv("HOME", sOldHome);
    QVERIFY(bParsed);
    QVERIFY(options.hasFolder());
    QCOMPARE(options.folder(), expand(sFolder));
}

void TestConsole::xscreensaverEdits_data()
{
    // Files as people keep them: long savers wrapped over lines, a list whose last saver ends
    // the value, Pavona disabled and with options. Each is reached through a link, as from a
    // folder of dotfiles, and readable by its owner alone.
    QTest::addColumn<QByteArray>("sBefore");
    QTest::addColumn<QVector<ListEdit>>("vecEdits");
    QTest::addColumn<QByteArray>("sAfter");
    // In these literals "\\n" is a backslash and an n, which end one saver, while "\\\n" is a
    // backslash before a real line end, which carries the value on to the next line.
    const QByteArray sHead = "# XScreenSaver Preferences File\nmode:\t\tone\nselected:\t2\n";
    const QByteArray sWrapped = "-\t\tGL: \"Pavona\" /usr/libexec/xscreensaver/pavona --root "
                                "--folder   \\\n\t\t  /home/me/Pictures \\n\\\n";
    const QByteArray sList = "programs:\t\t\\\n\t\tdeco --root \\n\\\n\t\tswirl --root \\n\\\n"
                             "\t\txlyap --root \\n\n";
    // The blanks and tabs are part of the expectation, as the file is compared byte by byte.
    const QByteArray sPavona = "  GL: \t\t\t\tpavona --root\t\t\t\t    \\n\n";
    // The former last saver ends in a bare line end, which would close the value. Its line must
    // gain a backslash before another saver can follow.
    const QByteArray sOpenList =
        QByteArray(sList).replace("xlyap --root \\n\n", "xlyap --root \\n\\\n");
    QTest::newRow("add after a last saver that ends the value")
        << sHead + sList << QVector<ListEdit>{&XscreensaverList::add}
        << sHead + sOpenList + sPavona;
    // Removing has to take back that added backslash too, or the file would not return to its
    // first bytes.
    QTest::newRow("add, then remove")
        << sHead + sList << QVector<ListEdit>{&XscreensaverList::add, &XscreensaverList::remove}
        << sHead + sList;
    // Pavona stands first here, before deco. Once both of its lines are gone, each later saver
    // moves up by one, so "selected" drops from 2 to 1 and still means the same saver.
    QTest::newRow("remove a disabled one over two lines")
        << sHead + QByteArray(sList).replace("\t\tdeco", sWrapped + "\t\tdeco")
        << QVector<ListEdit>{&XscreensaverList::remove}
        << QByteArray(sHead).replace("selected:\t2", "selected:\t1") + sList;
    // The leading "-" marks the saver as disabled. Adding must neither enable it nor write a
    // second entry, and still reports success.
    QTest::newRow("a disabled one counts as there")
        << sHead + QByteArray(sList).replace("\t\tdeco", sWrapped + "\t\tdeco")
        << QVector<ListEdit>{&XscreensaverList::add}
        << sHead + QByteArray(sList).replace("\t\tdeco", sWrapped + "\t\tdeco");
}

void TestConsole::xscreensaverEdits()
{
    QFETCH(QByteArray, sBefore);
    QFETCH(QVector<ListEdit>, vecEdits);
    QFETCH(QByteArray, sAfter);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath("dots")));
    const QString sTarget = home.filePath("dots/xscreensaver");
    QVERIFY(PictureFixtures::writeBytes(sTarget, sBefore));
    QVERIFY(QFile::setPermissions(sTarget, QFile::ReadOwner | QFile::WriteOwner));
    // The link's target is relative and is resolved from the folder of the link, so it leads to
    // the file in "dots".
    QVERIFY(QFile::link("dots/xscreensaver", home.filePath(".xscreensaver")));
    const XscreensaverList list(home.filePath(".xscreensaver"), "/usr/share/none", "me");
    for (const ListEdit &edit : vecEdits) {
        // The parentheses around list.*edit are needed because a call binds tighter than the
        // member pointer operator.
        const XscreensaverList::Outcome outcome = (list.*edit)();
        QVERIFY2(outcome.bOk, qPrintable(outcome.sMessage));
    }
    QFile file(home.filePath(".xscreensaver"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sAfter);
    // Saving by putting a new file in the link's place would pass the comparison of contents above
    // but cut the tie to the file in "dots".
    QVERIFY(QFileInfo(home.filePath(".xscreensaver")).isSymLink());
    // Owner, group and others; Qt adds what this user may do.
    QCOMPARE(int(QFile::permissions(sTarget) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner));
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
