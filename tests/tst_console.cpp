// The program's answers on the terminal: usage, version, the messages about a wrong daemon
// option, and the folder that "--folder" means.

#include "PictureFixtures.h"
#include "app/DaemonOptions.h"
#include "book/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

struct Run {
    int iExitCode = -1;
    QByteArray sOutput;
    QByteArray sError;
};

Run runProgram(const QStringList &_listArguments, const QProcessEnvironment &_environment)
{
    QProcess process;
    process.setProcessEnvironment(_environment);
    process.start(PAVONA_EXECUTABLE, _listArguments);
    Run result;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        result.iExitCode = process.exitCode();
    else
        process.kill();
    result.sOutput = process.readAllStandardOutput();
    result.sError = process.readAllStandardError();
    return result;
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void daemonOptionErrors_data();
    void daemonOptionErrors();
    void folderOption_data();
    void folderOption();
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
                                "/s",
                                "/p ID",
                                "--add-to-xscreensaver",
                                "--remove-from-xscreensaver",
                                "--version",
                                "Settings file",
                                "SETTINGS"};
    QTest::newRow("--help") << QStringList{"--help"} << listUsage;
    QTest::newRow("-h") << QStringList{"-h"} << listUsage;
    QTest::newRow("--help with more") << QStringList{"--help", "--root"} << listUsage;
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
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("XDG_CONFIG_HOME", config.path());
    const Run run = runProgram(listArguments, environment);
    QCOMPARE(run.sError, QByteArray());
    QCOMPARE(run.iExitCode, 0);
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString sSettings = SettingsFile::location(QFileInfo(PAVONA_EXECUTABLE).absolutePath());
    for (QString sText : listShown)
        QVERIFY2(run.sOutput.contains(sText.replace("SETTINGS", sSettings).toUtf8()),
                 qPrintable(sText + " in:\n" + run.sOutput));
}

void TestConsole::daemonOptionErrors_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<QByteArray>("sError");
    QTest::newRow("unknown option") << QStringList{"--root", "--speed", "3"}
                                    << QByteArray("Pavona: unknown option \"--speed\"\n");
    QTest::newRow("unknown option, one dash")
        << QStringList{"-root", "-speed"} << QByteArray("Pavona: unknown option \"-speed\"\n");
    QTest::newRow("unknown option with a value")
        << QStringList{"--folder", "/tmp", "--speed=3"}
        << QByteArray("Pavona: unknown option \"--speed\"\n");
    QTest::newRow("missing value") << QStringList{"--root", "--window-id"}
                                   << QByteArray("Pavona: missing value after \"--window-id\"\n");
}

void TestConsole::daemonOptionErrors()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QByteArray, sError);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
    QTest::newRow("~ of another user") << "~other/Pictures"
                                       << "~other/Pictures";
    QTest::newRow("~ not in front") << "PICTURES/~/x"
                                    << "PICTURES/~/x";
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
    QVERIFY(PictureFixtures::writeSolid(sPictures + "/red.png", QSize(30, 45), Qt::red));
    const QByteArray sOldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto expand = [&](QString _sText) {
        return _sText.replace("PICTURES", sPictures).replace("HOME", home.path());
    };
    DaemonOptions options;
    const bool bParsed = options.parse({"pavona", "--root", "--folder", expand(sGiven)}, "");
    qputenv("HOME", sOldHome);
    QVERIFY(bParsed);
    QVERIFY(options.hasFolder());
    QCOMPARE(options.folder(), expand(sFolder));
}

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
