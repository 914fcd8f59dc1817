// The program as a Linux desktop gets it: installed under /usr into a staging folder, packed
// as a Debian package, and run by the real xscreensaver daemon as an ordinary user.

#include "DaemonUser.h"
#include "PictureFixtures.h"
#include "RunsAlone.h"
#include "Screenshot.h"
#include "XHarness.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <unistd.h>

namespace
{

const QString kProgram = "usr/libexec/xscreensaver/pavona";
constexpr int kStartTimeoutMs = 30000;
// xscreensaver ends the saver on unblank: within a second on an idle machine, and 8.5 s for
// two savers beside two busy loops on two cores. The test asks that it ends; how fast is the
// benchmarks' to measure.
constexpr int kEndTimeoutMs = 30000;
// How long the processes of a group get to end by SIGTERM.
constexpr int kGroupEndMs = 5000;

// The commands that the manual page and the README give to add Pavona to a user's list of
// xscreensaver savers and to take it out again.
const QString kAddToXscreensaver = "--add-to-xscreensaver";
const QString kRemoveFromXscreensaver = "--remove-from-xscreensaver";
// Pavona's line in the list, as the program writes it.
const QByteArray kPavonaLine = "  GL: \t\t\t\tpavona --root\t\t\t\t    \\n\\\n";

// A user's file as xscreensaver writes it, in one-saver mode with _sSelected chosen, listing
// the lines _listHacks (a name is an installed saver, a line of its own stays as it is).
QByteArray xscreensaverFile(const QByteArray &_sSelected, const QList<QByteArray> &_listHacks)
{
    QByteArray sFile = "# XScreenSaver Preferences File\n"
                       "# Written by xscreensaver-settings 6.06 for nobody on Thu Dec 17 2026.\n"
                       "# https://www.jwz.org/xscreensaver/\n\n"
                       "timeout:\t0:30:00\ncycle:\t\t0:30:00\nlock:\t\tFalse\n"
                       "fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n\n"
                       "mode:\t\tone\nselected:\t" +
                       _sSelected + "\n\nprograms:\t\t\t\t\t\t\t\t      \\\n";
    for (const QByteArray &sHack : _listHacks)
        sFile += sHack.endsWith('\n') ? sHack : "\t\t\t\t" + sHack + " --root\t\t\t\t    \\n\\\n";
    return sFile + "\n\npointerHysteresis:  10\n";
}

// Where in the list of the file _sFile the saver whose line holds _sCommand stands.
int listIndex(const QByteArray &_sFile, const QByteArray &_sCommand)
{
    const int iPrograms = _sFile.indexOf("\nprograms:");
    const int iAt = _sFile.indexOf(_sCommand, iPrograms);
    return iPrograms < 0 || iAt < 0 ? -1 : _sFile.mid(iPrograms, iAt - iPrograms).count("\\n\\\n");
}

struct Run {
    int iExitCode = -1;
    QByteArray sOutput;
};

Run run(const QString &_sProgram, const QStringList &_listArguments,
        const QProcessEnvironment &_environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(_environment);
    process.start(_sProgram, _listArguments);
    Run result;
    if (process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit)
        result.iExitCode = process.exitCode();
    result.sOutput = process.readAll();
    return result;
}

// "cmake --install" of the build tree for prefix /usr under _sRoot, as a package build does.
bool stage(const QString &_sRoot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", _sRoot);
    const Run install =
        run(CMAKE_COMMAND, {"--install", PAVONA_BINARY_DIR, "--prefix", "/usr"}, environment);
    if (install.iExitCode != 0)
        qWarning("%s", install.sOutput.constData());
    return install.iExitCode == 0;
}

QByteArray readFile(const QString &_sPath)
{
    QFile file(_sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readGzip(const QString &_sPath)
{
    return run("gzip", {"-dc", _sPath}).sOutput;
}

// What desktop-file-validate calls errors.
QByteArray validationErrors(const QString &_sFile)
{
    QByteArray sErrors;
    for (const QByteArray &sLine : run("desktop-file-validate", {_sFile}).sOutput.split('\n'))
        if (sLine.contains(": error: "))
            sErrors += sLine + "\n";
    return sErrors;
}

// Checks a staged file (_sFile, in the staging folder _sStage) as its kind needs, and gives
// the text in which its row looks for words.
using FileCheck =
    std::function<void(const QString &_sFile, const QString &_sStage, QByteArray &_sText)>;

void checkProgram(const QString &_sFile, const QString &, QByteArray &)
{
    const QFileInfo info(_sFile);
    QVERIFY(info.isExecutable() && !info.isSymLink());
    // Run as installed: a window id that names no window is an error of its own.
    const Run program = run(_sFile, {"--window-id", "0x0"});
    QCOMPARE(program.iExitCode, 1);
    QVERIFY2(program.sOutput.startsWith("Pavona: "), program.sOutput.constData());
}

// The link as written, which must stay relative to work wherever it is installed.
void checkLink(const QString &_sFile, const QString &_sStage, QByteArray &_sText)
{
    QCOMPARE(QFileInfo(_sFile).canonicalFilePath(),
             QFileInfo(_sStage + "/" + kProgram).canonicalFilePath());
    char aTarget[4096] = {};
    const ssize_t iLength = ::readlink(QFile::encodeName(_sFile), aTarget, sizeof aTarget - 1);
    _sText = QByteArray(aTarget, int(qMax<ssize_t>(iLength, 0)));
}

void checkIcon(const QString &_sFile, const QString &, QByteArray &)
{
    QCOMPARE(QImage(_sFile).size(), QSize(32, 32));
}

void checkManualPage(const QString &_sFile, const QString &, QByteArray &_sText)
{
    const Run groff = run("sh", {"-c", "gzip -dc \"$1\" | groff -man -ww -z 2>&1", "_", _sFile});
    QCOMPARE(groff.iExitCode, 0);
    QCOMPARE(groff.sOutput, QByteArray());
    // The text as the reader sees it, without the typesetting of dashes.
    _sText = run("sh", {"-c", "gzip -dc \"$1\" | groff -man -Tutf8 -P-cbou 2>&1", "_", _sFile})
                 .sOutput.replace("\xe2\x80\x90", "-")
                 .replace("\xe2\x88\x92", "-");
}

void checkXml(const QString &_sFile, const QString &, QByteArray &_sText)
{
    const Run xmllint = run("xmllint", {"--noout", _sFile});
    QVERIFY2(xmllint.iExitCode == 0, xmllint.sOutput.constData());
    _sText = readFile(_sFile);
}

void checkDesktopFile(const QString &_sFile, const QString &, QByteArray &_sText)
{
    const QByteArray sErrors = validationErrors(_sFile);
    QVERIFY2(sErrors.isEmpty(), sErrors.constData());
    _sText = readFile(_sFile);
}

void checkText(const QString &_sFile, const QString &, QByteArray &_sText)
{
    _sText = readFile(_sFile);
}

// The settings of the user whose home is _sHome name a folder with one red picture.
bool writeRedPictures(const QString &_sHome)
{
    const QString sPictures = _sHome + "/Pictures";
    return QDir().mkpath(sPictures) && QDir().mkpath(_sHome + "/.config/pavona") &&
           PictureFixtures::writeSolid(sPictures + "/red.png", QSize(300, 450), Qt::red) &&
           PictureFixtures::writeBytes(_sHome + "/.config/pavona/Pavona.ini",
                                       "[General]\nFilePath=" + sPictures.toUtf8() + "\n");
}

// Processes running the program file _sProgram, as another process sees them, or as one in
// another mount namespace sees them when _sProgram is no real file here.
QList<qint64> processesOf(const QString &_sProgram)
{
    QList<qint64> listPids;
    const QFileInfo program(_sProgram);
    const QString sTarget = program.exists() ? program.canonicalFilePath() : _sProgram;
    for (const QString &sPid : QDir("/proc").entryList(QDir::Dirs)) {
        bool bNumber = false;
        const qint64 iPid = sPid.toLongLong(&bNumber);
        if (bNumber && QFileInfo("/proc/" + sPid + "/exe").symLinkTarget() == sTarget)
            listPids << iPid;
    }
    return listPids;
}

// A line "_sName:\tvalue" of /proc/_iPid/status, empty when there is none.
QByteArray statusOf(const qint64 &_iPid, const QByteArray &_sName)
{
    for (const QByteArray &sLine : readFile(QString("/proc/%1/status").arg(_iPid)).split('\n'))
        if (sLine.startsWith(_sName + ":"))
            return sLine.mid(_sName.size() + 1).trimmed();
    return QByteArray();
}

// The process of _sProgram that _iParent started; 0 when there is none or more than one.
qint64 childOf(const qint64 &_iParent, const QString &_sProgram)
{
    QList<qint64> listChildren;
    for (const qint64 iPid : processesOf(_sProgram))
        if (statusOf(iPid, "PPid").toLongLong() == _iParent)
            listChildren << iPid;
    return listChildren.size() == 1 ? listChildren.first() : 0;
}

// Whether process _iPid has ended: gone, or a zombie that its parent has still to reap.
bool hasEnded(const qint64 &_iPid)
{
    const QByteArray sState = statusOf(_iPid, "State");
    return sState.isEmpty() || sState.startsWith('Z');
}

// The user's xscreensaver in _daemon, told to blank the screen once it answers.
void startAndActivateXscreensaver(const DaemonUser &_user, QProcess &_daemon)
{
    _user.start(_daemon, {"xscreensaver", "-no-splash"});
    QElapsedTimer timer;
    timer.start();
    while (_user.run({"xscreensaver-command", "-activate"}) != 0 &&
           timer.elapsed() < kStartTimeoutMs)
        QTest::qWait(500);
}

// The screen _iScreen of the test's X server, seen through a connection of its own.
QImage grabScreen(const int &_iScreen)
{
    const QByteArray sDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", sDisplay.left(sDisplay.lastIndexOf('.') > sDisplay.indexOf(':')
                                         ? sDisplay.lastIndexOf('.')
                                         : sDisplay.size()) +
                           "." + QByteArray::number(_iScreen));
    const XHarness x;
    qputenv("DISPLAY", sDisplay);
    return x.grabScreen();
}

// The settings of the user whose home is _sHome name a folder with a red PNG and a green WebP,
// and say _sMore besides.
bool writeRedAndGreenPictures(const QString &_sHome, const QByteArray &_sMore)
{
    const QString sPictures = _sHome + "/Pictures";
    return QDir().mkpath(sPictures) && QDir().mkpath(_sHome + "/.config/pavona") &&
           PictureFixtures::writeSolid(sPictures + "/red.png", QSize(300, 450), Qt::red) &&
           PictureFixtures::writeSolid(sPictures + "/green.webp", QSize(300, 450), Qt::green) &&
           PictureFixtures::writeBytes(_sHome + "/.config/pavona/Pavona.ini",
                                       "[General]\nFilePath=" + sPictures.toUtf8() + "\n" + _sMore);
}

// The command of the saver that runs _sProgram in the user's file _sFile, as xscreensaver
// reads it: from the program to the "\n\" that ends the entry, with the lines that xscreensaver
// breaks with a backslash joined and the spaces between words made one.
QByteArray commandOf(const QByteArray &_sFile, const QByteArray &_sProgram)
{
    const int iAt = _sFile.indexOf(_sProgram, _sFile.indexOf("\nprograms:"));
    const int iEnd = _sFile.indexOf("\\n\\\n", iAt);
    return iAt < 0 || iEnd < 0 ? QByteArray()
                               : _sFile.mid(iAt, iEnd - iAt).replace("\\\n", " ").simplified();
}

// Key symbols as X names them.
constexpr uint32_t kTabKey = 0xff09;
// Shift+Tab.
constexpr uint32_t kBackTabKey = 0xfe20;
constexpr uint32_t kDownKey = 0xff54;
constexpr uint32_t kReturnKey = 0xff0d;
constexpr uint32_t kAltKey = 0xffe9;

// The settings of Pavona's panel in xscreensaver-settings as Tab reaches them from the folder's
// entry, which has the focus when the panel opens: GTK's order follows pavona.xml, with the
// folder's "Browse..." button after its entry.
enum PanelStop {
    kFolderStop,
    kBrowseStop,
    kSubfoldersStop,
    kOrderStop,
    kFitStop,
    kFormatsStop,
    kScreensStop,
    kSecondsStop
};

// What a user does in one setting of the panel: the keys pressed once Tab has reached it.
struct PanelInput {
    int iStop = kFolderStop;
    QVector<uint32_t> vKeys;
};
using PanelInputs = QVector<PanelInput>;

// The keys that type _sText: digits and letters are their own key symbols.
QVector<uint32_t> typed(const QByteArray &_sText)
{
    QVector<uint32_t> vKeys;
    for (const char c : _sText)
        vKeys << uint8_t(c);
    return vKeys;
}

// The choice of a select that lies _iBelow places under its first, "as in Pavona's settings":
// a GTK combo box takes Down without opening its list.
QVector<uint32_t> choice(const int &_iBelow)
{
    return QVector<uint32_t>(_iBelow, kDownKey);
}

// A process started by setsid, which execs in place as the test's children lead no process
// group, and every process that it starts, all ended when this ends: the settings' session bus
// and their preview of a saver outlive the settings otherwise, and a test that fails leaves
// them running.
class ProcessGroup
{
public:
    ~ProcessGroup() { end(); }
    void end()
    {
        if (iGroup > 0) {
            // A session bus removes its socket from /tmp when it ends by SIGTERM; what is
            // left after a while is killed.
            ::kill(-iGroup, SIGTERM);
            QElapsedTimer timer;
            timer.start();
            // The leader's zombie counts in the group until it is reaped.
            while (::kill(-iGroup, 0) == 0 && timer.elapsed() < kGroupEndMs)
                if (!process.waitForFinished(50))
                    QTest::qSleep(50);
            ::kill(-iGroup, SIGKILL);
        }
        iGroup = 0;
        process.waitForFinished();
    }
    void start(const QStringList &_listCommand)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("setsid", _listCommand);
        if (process.waitForStarted())
            iGroup = pid_t(process.processId());
    }
    QProcess process;

private:
    pid_t iGroup = 0;
};

// That a colour never shows has no moment to wait for: it is watched for 10 s, five turns of
// the 2 s that the row asks for, where a listed picture of the two would show within two.
constexpr int kNeverShownMs = 10000;
const QString kXscreensaverGraphics = "/usr/libexec/xscreensaver/xscreensaver-gfx";
// How long xscreensaver may take to pass on -deactivate (see watchXscreensaver()).
constexpr int kDaemonEndTimeoutMs = 120000;
// xscreensaver-settings writes the user's file as soon as its panel saves; the bound is for a
// busy machine.
constexpr int kSaveTimeoutMs = 30000;

} // namespace

Q_DECLARE_METATYPE(FileCheck)
Q_DECLARE_METATYPE(PanelInputs)

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stagedFiles_data();
    void stagedFiles();
    void debianPackage();
    void packageUpgrades();
    void packageBuildsOnlyWhatItInstalls();
    void rootCommands_data();
    void rootCommands();
    void xscreensaverList_data();
    void xscreensaverList();
    void xscreensaverRunsIt();
    void xscreensaverOnTwoScreens();
    void xscreensaverPassesSettings_data();
    void xscreensaverPassesSettings();
    void settingsPanelWritesTheLine_data();
    void settingsPanelWritesTheLine();
    void mateRunsIt();

private:
    // Runs Pavona with _sOptions after "--root" as the user's one saver.
    void runUnderXscreensaver(const int &_iScreens, const QByteArray &_sOptions = QByteArray());
    // Makes the staged program, with _sOptions after "--root", the one saver of the user's
    // file, which the documented command writes.
    void writePavonaAlone(const DaemonUser &_user, const QByteArray &_sOptions);
    // The user's xscreensaver runs the file's saver, the staged program with _sOptions after
    // "--root", on each of _iScreens X screens: it shows _colourShown on every one, never
    // _colourNever (unless invalid), and ends when xscreensaver unblanks. Screenshots take
    // _sName.
    void watchXscreensaver(const DaemonUser &_user, const int &_iScreens,
                           const QByteArray &_sOptions, const QColor &_colourShown,
                           const QColor &_colourNever, const QString &_sName);

    QTemporaryDir stageDir;
};

void TestInstall::initTestCase()
{
    QVERIFY(stageDir.isValid());
    // The daemon's user must reach the staged program.
    QVERIFY(QFile::setPermissions(
        stageDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                             QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QVERIFY(stage(stageDir.path()));
}

void TestInstall::stagedFiles_data()
{
    QTest::addColumn<QString>("sPath");
    // How the file is checked, as its kind needs.
    QTest::addColumn<FileCheck>("check");
    QTest::addColumn<QStringList>("listContains");
    QTest::addColumn<QStringList>("listAbsent");
    QTest::newRow("program") << kProgram << FileCheck(&checkProgram) << QStringList()
                             << QStringList();
    QTest::newRow("link on PATH") << "usr/bin/pavona" << FileCheck(&checkLink)
                                  << QStringList{"../libexec/xscreensaver/pavona"} << QStringList();
    QTest::newRow("xscreensaver options")
        << "usr/share/xscreensaver/config/pavona.xml" << FileCheck(&checkXml)
        << QStringList{"name=\"pavona\"",     "gl=\"yes\"",         "<command arg=\"--root\"/>",
                       "<file id=\"folder\"", "arg=\"--folder %\"", "<_description>"}
        << QStringList();
    QTest::newRow("MATE's entry") << "usr/share/applications/screensavers/pavona.desktop"
                                  << FileCheck(&checkDesktopFile)
                                  << QStringList{"\nExec=/usr/libexec/xscreensaver/pavona --root\n",
                                                 "\nTryExec=/usr/libexec/xscreensaver/pavona\n",
                                                 "\nCategories=Screensaver;\n", "\nName=Pavona\n",
                                                 "\nOnlyShowIn=MATE;XFCE;\n"}
                                  << QStringList();
    QTest::newRow("menu entry of the settings")
        << "usr/share/applications/pavona.desktop" << FileCheck(&checkDesktopFile)
        << QStringList{"\nExec=pavona\n", "\nIcon=pavona\n", "\nName=Pavona\n"}
        << QStringList{"Screensaver"};
    QTest::newRow("icon") << "usr/share/icons/hicolor/32x32/apps/pavona.png"
                          << FileCheck(&checkIcon) << QStringList() << QStringList();
    QTest::newRow("manual page") << "usr/share/man/man6/pavona.6.gz" << FileCheck(&checkManualPage)
                                 << QStringList{"--root",
                                                "--window-id",
                                                "--folder",
                                                "XSCREENSAVER_WINDOW",
                                                "~/.config/pavona/Pavona.ini",
                                                "XDG_CONFIG_HOME",
                                                "~/.xscreensaver",
                                                "GPL-3.0-or-later",
                                                "/usr/share/common-licenses/GPL-3",
                                                "pavona --add-to-xscreensaver",
                                                "pavona --remove-from-xscreensaver"}
                                 << QStringList();
    QTest::newRow("copyright")
        << "usr/share/doc/pavona/copyright" << FileCheck(&checkText)
        << QStringList{"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                       "\nFiles: *\n", "\nLicense: GPL-3+\n",
                       "either version 3 of the License, or\n (at your option) any later version.",
                       "\"/usr/share/common-licenses/GPL-3\""}
        << QStringList{"No licence"};
}

void TestInstall::stagedFiles()
{
    QFETCH(QString, sPath);
    QFETCH(FileCheck, check);
    QFETCH(QStringList, listContains);
    QFETCH(QStringList, listAbsent);
    const QString sFile = stageDir.filePath(sPath);
    QVERIFY2(QFileInfo::exists(sFile), qPrintable(sFile));
    QByteArray sContent;
    check(sFile, stageDir.path(), sContent);
    if (QTest::currentTestFailed())
        return;
    for (const QString &sText : listContains)
        QVERIFY2(sContent.contains(sText.toUtf8()), qPrintable(sText));
    for (const QString &sText : listAbsent)
        QVERIFY2(!sContent.contains(sText.toUtf8()), qPrintable(sText));
}

void TestInstall::debianPackage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run cpack =
        run(CPACK_COMMAND,
            {"-G", "DEB", "--config", PAVONA_BINARY_DIR "/CPackConfig.cmake", "-B", dir.path()});
    QVERIFY2(cpack.iExitCode == 0, cpack.sOutput.constData());
    const QByteArray sArchitecture = run("dpkg", {"--print-architecture"}).sOutput.trimmed();
    const QString sPackage = dir.filePath("pavona_" PAVONA_VERSION "_" + sArchitecture + ".deb");
    QVERIFY2(QFile::exists(sPackage), qPrintable(sPackage));

    const QByteArray sContents = run("dpkg-deb", {"-c", sPackage}).sOutput;
    for (const char *pPath :
         {"./usr/libexec/xscreensaver/pavona", "./usr/bin/pavona -> ../libexec/xscreensaver/pavona",
          "./usr/share/xscreensaver/config/pavona.xml",
          "./usr/share/applications/screensavers/pavona.desktop",
          "./usr/share/applications/pavona.desktop",
          "./usr/share/icons/hicolor/32x32/apps/pavona.png", "./usr/share/man/man6/pavona.6.gz",
          "./usr/share/doc/pavona/copyright", "./usr/share/doc/pavona/changelog.gz"})
        QVERIFY2(sContents.contains(pPath), pPath);
    QVERIFY2(!sContents.contains(".scr"), sContents.constData());
    // The desktop files as the package puts them.
    const QString sUnpacked = dir.filePath("unpacked");
    QCOMPARE(run("dpkg-deb", {"-x", sPackage, sUnpacked}).iExitCode, 0);
    for (const char *pFile : {"/usr/share/applications/screensavers/pavona.desktop",
                              "/usr/share/applications/pavona.desktop"}) {
        QVERIFY2(QFile::exists(sUnpacked + pFile), pFile);
        const QByteArray sErrors = validationErrors(sUnpacked + pFile);
        QVERIFY2(sErrors.isEmpty(), sErrors.constData());
    }
    // What the program links against, found by dpkg-shlibdeps.
    const QByteArray sDepends = run("dpkg-deb", {"-f", sPackage, "Depends"}).sOutput;
    for (const char *pPackage :
         {"libc6", "libqt5core5a", "libqt5gui5", "libqt5widgets5", "libxcb1"})
        QVERIFY2(sDepends.contains(pPackage), sDepends.constData());
    // Qt's extra image plugins, for the pictures that AllFormats shows.
    const QByteArray sRecommends = run("dpkg-deb", {"-f", sPackage, "Recommends"}).sOutput;
    for (const char *pPackage :
         {"libgl1-mesa-dri", "qt5-image-formats-plugins", "kimageformat-plugins"})
        QVERIFY2(sRecommends.contains(pPackage), sRecommends.constData());
    // A maintainer that names nobody, or an address of the documentation's examples, is no one
    // to ask.
    const QByteArray sMaintainer = run("dpkg-deb", {"-f", sPackage, "Maintainer"}).sOutput;
    QVERIFY2(sMaintainer.startsWith("The Pavona developers <") && !sMaintainer.contains("example"),
             sMaintainer.constData());
    // lintian leaves its caches in TMPDIR.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", dir.filePath("tmp"));
    QVERIFY(QDir().mkpath(dir.filePath("tmp")));
    const Run lintian = run("lintian", {sPackage}, environment);
    QVERIFY2(lintian.iExitCode == 0 && !("\n" + lintian.sOutput).contains("\nE: "),
             lintian.sOutput.constData());
}

// A package of a later version installs over the one before as an upgrade: into a dpkg
// database of its own, so that the machine's stays as it was.
void TestInstall::packageUpgrades()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sRoot = dir.filePath("root");
    QVERIFY(QDir().mkpath(sRoot + "/var/lib/dpkg/info") &&
            QDir().mkpath(sRoot + "/var/lib/dpkg/updates") &&
            PictureFixtures::writeBytes(sRoot + "/var/lib/dpkg/status", ""));
    const QString sNext = "1.0.1";
    QByteArray sLog;
    for (const QString &sVersion : {QString(PAVONA_VERSION), sNext}) {
        const QString sOut = dir.filePath(sVersion);
        const Run cpack = run(CPACK_COMMAND, {"-G", "DEB", "-R", sVersion, "--config",
                                              PAVONA_BINARY_DIR "/CPackConfig.cmake", "-B", sOut});
        QVERIFY2(cpack.iExitCode == 0, cpack.sOutput.constData());
        const QStringList listPackages = QDir(sOut).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(listPackages.size(), 1);
        // Only the files: the dependencies are the machine's, not this database's.
        const Run dpkg = run("dpkg", {"--root=" + sRoot, "--log=/dev/null", "--force-depends",
                                      "--force-script-chrootless", "--force-not-root", "-i",
                                      sOut + "/" + listPackages.first()});
        QVERIFY2(dpkg.iExitCode == 0, dpkg.sOutput.constData());
        sLog = dpkg.sOutput;
    }
    QVERIFY2(sLog.contains("over (" PAVONA_VERSION ")"), sLog.constData());
    const Run query = run(
        "dpkg-query", {"--admindir=" + sRoot + "/var/lib/dpkg", "-W", "-f=${Version}", "pavona"});
    QCOMPARE(query.sOutput, sNext.toUtf8());
    QVERIFY(QFileInfo(sRoot + "/usr/libexec/xscreensaver/pavona").isExecutable());
}

// The package's build, as the README gives it, compiles the program and nothing of the
// tests, the benchmarks or the Windows checks.
void TestInstall::packageBuildsOnlyWhatItInstalls()
{
    const QByteArray sReadme = readFile(PAVONA_SOURCE_DIR "/README.md");
    const QStringList listOptions{"-DBUILD_TESTING=OFF", "-DPAVONA_BUILD_BENCHMARKS=OFF"};
    for (const QString &sOption : listOptions)
        QVERIFY2(sReadme.contains(sOption.toUtf8()), qPrintable(sOption));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Run configure =
        run(CMAKE_COMMAND, QStringList{"-S", PAVONA_SOURCE_DIR, "-B", dir.path()} + listOptions);
    QVERIFY2(configure.iExitCode == 0, configure.sOutput.constData());
    const QByteArray sTargets =
        run(CMAKE_COMMAND, {"--build", dir.path(), "--target", "help"}).sOutput;
    QVERIFY2(sTargets.contains("... Pavona\n") && sTargets.contains("... pavona_app\n"),
             sTargets.constData());
    for (const char *pTarget :
         {"tst_", "bench", "pavona_testsupport", "WindowsIconTest", "win32", "ResourceTest"})
        QVERIFY2(!sTargets.contains(pTarget), pTarget);
}

void TestInstall::rootCommands_data()
{
    // Who runs the README's root lines, whether sudo is there, and what runs the command.
    QTest::addColumn<bool>("bAsRoot");
    QTest::addColumn<bool>("bSudo");
    QTest::addColumn<int>("iExitCode");
    QTest::addColumn<QByteArray>("sOutput");
    QTest::newRow("root without sudo") << true << false << 0 << QByteArray("0\n");
    QTest::newRow("root with sudo") << true << true << 0 << QByteArray("0\n");
    QTest::newRow("user with sudo") << false << true << 0 << QByteArray("sudo: id -u\n");
    QTest::newRow("user without sudo") << false << false << 1 << QByteArray();
}

// The lines of the README that need root begin with scripts/as-root.sh, which runs them as
// they are for root and through sudo for anyone else; here a stand-in for sudo says what it
// was given.
void TestInstall::rootCommands()
{
    QFETCH(bool, bAsRoot);
    QFETCH(bool, bSudo);
    QFETCH(int, iExitCode);
    QFETCH(QByteArray, sOutput);
    if (::geteuid() != 0)
        QSKIP("needs root to try both root and another user");
    const QByteArray sReadme = readFile(PAVONA_SOURCE_DIR "/README.md");
    bool bCommand = false;
    for (const QByteArray &sLine : sReadme.split('\n')) {
        if (sLine.trimmed().startsWith("```"))
            bCommand = !bCommand;
        else if (bCommand && (sLine.contains("apt") || sLine.contains("sudo ")))
            QVERIFY2(sLine.trimmed().startsWith("bash scripts/as-root.sh "), sLine.constData());
    }
    DaemonUser user;
    QVERIFY(user.isValid());
    const QString sBin = user.home() + "/bin";
    QVERIFY(QDir().mkpath(sBin));
    if (bSudo) {
        QVERIFY(PictureFixtures::writeBytes(sBin + "/sudo", "#!/bin/sh\necho \"sudo: $*\"\n"));
        QVERIFY(QFile::setPermissions(sBin + "/sudo", QFile::ReadOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    }
    QVERIFY(user.give());
    const QStringList listCommand{"env",  "PATH=" + sBin + ":/usr/bin:/bin",
                                  "bash", PAVONA_SOURCE_DIR "/scripts/as-root.sh",
                                  "id",   "-u"};
    const QStringList listRun = bAsRoot ? listCommand : user.asUser(listCommand);
    QProcess process;
    process.start(listRun.first(), listRun.mid(1));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), iExitCode);
    QCOMPARE(process.readAllStandardOutput(), sOutput);
    QCOMPARE(process.readAllStandardError().count('\n'), iExitCode == 0 ? 0 : 1);
}

void TestInstall::xscreensaverList_data()
{
    // The user's file before (none when empty), the commands run one after the other, the
    // exit code of the last, the file after, and the saver that the real xscreensaver then
    // runs in one-saver mode (none when empty).
    QTest::addColumn<QByteArray>("sBefore");
    QTest::addColumn<QStringList>("listCommands");
    QTest::addColumn<int>("iExitCode");
    QTest::addColumn<QByteArray>("sAfter");
    QTest::addColumn<QString>("sRuns");
    const QList<QByteArray> listHacks{"deco", "galaxy", "penrose", "swirl", "xlyap"};
    const QByteArray sOne = xscreensaverFile("3", listHacks);
    const QByteArray sOneWithPavona =
        xscreensaverFile("3", listHacks + QList<QByteArray>{kPavonaLine});
    QTest::newRow("one saver chosen, add")
        << sOne << QStringList{kAddToXscreensaver} << 0 << sOneWithPavona << "swirl";
    QTest::newRow("run twice") << sOne << QStringList{kAddToXscreensaver, kAddToXscreensaver} << 0
                               << sOneWithPavona << "swirl";
    QTest::newRow("add, then remove")
        << sOne << QStringList{kAddToXscreensaver, kRemoveFromXscreensaver} << 0 << sOne << "swirl";
    // As the command of earlier READMEs put it: at the top, moving every other saver down.
    const QByteArray sOldTop = "  GL: \"Pavona\" pavona --root \\n\\\n";
    QTest::newRow("remove from the top")
        << xscreensaverFile("4", QList<QByteArray>{sOldTop} + listHacks)
        << QStringList{kRemoveFromXscreensaver} << 0 << sOne << "swirl";
    QTest::newRow("remove the chosen one")
        << QByteArray(sOneWithPavona).replace("selected:\t3", "selected:\t5")
        << QStringList{kRemoveFromXscreensaver} << 0
        << QByteArray(sOne)
               .replace("mode:\t\tone", "mode:\t\trandom")
               .replace("selected:\t3", "selected:\t-1")
        << "";
    QTest::newRow("remove, no file")
        << QByteArray() << QStringList{kRemoveFromXscreensaver} << 0 << QByteArray() << "";
    const QByteArray sHandMade = "programs: deco -root\n";
    QTest::newRow("not written by xscreensaver")
        << sHandMade << QStringList{kAddToXscreensaver} << 1 << sHandMade << "";
    QTest::newRow("xscreensaver not installed")
        << sOne << QStringList{"PATH=/nowhere", kAddToXscreensaver} << 1 << sOne << "";
}

// The commands as the user runs them, on the user's file, and the real xscreensaver reading
// the result. The file that they write when there is none is tried in xscreensaverRunsIt.
void TestInstall::xscreensaverList()
{
    QFETCH(QByteArray, sBefore);
    QFETCH(QStringList, listCommands);
    QFETCH(int, iExitCode);
    QFETCH(QByteArray, sAfter);
    QFETCH(QString, sRuns);
    DaemonUser user;
    QVERIFY(user.isValid());
    const QString sSettings = user.home() + "/.xscreensaver";
    if (!sBefore.isEmpty())
        QVERIFY(PictureFixtures::writeBytes(sSettings, sBefore));
    QVERIFY(user.give());
    const QString sProgram = stageDir.filePath(kProgram);
    Run last;
    for (int i = 0; i < listCommands.size(); ++i) {
        // "NAME=value" sets a variable for the command after it.
        if (listCommands.at(i).contains('='))
            continue;
        const QStringList listVariables = i > 0 && listCommands.at(i - 1).contains('=')
                                              ? QStringList{"env", listCommands.at(i - 1)}
                                              : QStringList();
        const QStringList listCommand =
            user.asUser(listVariables + QStringList{sProgram, listCommands.at(i)});
        QProcess process;
        process.start(listCommand.first(), listCommand.mid(1));
        QVERIFY(process.waitForFinished(30000));
        last.iExitCode = process.exitCode();
        last.sOutput =
            iExitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    }
    QCOMPARE(last.iExitCode, iExitCode);
    // One line that says what happened, on standard output or, when nothing could be done,
    // on standard error.
    QVERIFY2(last.sOutput.startsWith("Pavona: ") && last.sOutput.count('\n') == 1,
             last.sOutput.constData());
    QCOMPARE(readFile(sSettings), sAfter);
    if (sRuns.isEmpty())
        return;

    XHarness x;
    QProcess daemon;
    startAndActivateXscreensaver(user, daemon);
    QTRY_VERIFY_WITH_TIMEOUT(!processesOf("/usr/libexec/xscreensaver/" + sRuns).isEmpty(),
                             kStartTimeoutMs);
    user.run({"xscreensaver-command", "-exit"});
    QVERIFY(daemon.waitForFinished(10000));
}

void TestInstall::xscreensaverRunsIt()
{
    runUnderXscreensaver(1);
}

void TestInstall::xscreensaverOnTwoScreens()
{
    PAVONA_RUNS_ALONE("on a server of two X screens");
    runUnderXscreensaver(2);
}

void TestInstall::xscreensaverPassesSettings_data()
{
    QTest::addColumn<QByteArray>("sOptions");
    // Every choice of xscreensaver's settings for Pavona but "as in Pavona's settings", which
    // passes nothing (xscreensaverRunsIt), as they write it after "--root".
    QTest::newRow("on") << QByteArray(" --subfolders --shuffle --fit whole --all-formats "
                                      "--all-screens --seconds 2");
    QTest::newRow("off") << QByteArray(" --no-subfolders --no-shuffle --fit fill "
                                       "--no-all-formats --no-all-screens --seconds 3600");
    QTest::newRow("typed seconds") << QByteArray(" --fit stretch --seconds 10");
}

// The settings' options as xscreensaver's settings for Pavona write them: they reach the saver,
// which takes them and shows its pictures.
void TestInstall::xscreensaverPassesSettings()
{
    QFETCH(QByteArray, sOptions);
    runUnderXscreensaver(1, sOptions);
}

void TestInstall::runUnderXscreensaver(const int &_iScreens, const QByteArray &_sOptions)
{
    DaemonUser user;
    QVERIFY(user.isValid());
    QVERIFY(writeRedPictures(user.home()));
    writePavonaAlone(user, _sOptions);
    if (!QTest::currentTestFailed())
        watchXscreensaver(user, _iScreens, _sOptions, Qt::red, QColor(), "xscreensaver");
}

void TestInstall::writePavonaAlone(const DaemonUser &_user, const QByteArray &_sOptions)
{
    // The user has no xscreensaver settings yet: the documented command writes them as
    // xscreensaver does, from its defaults, with Pavona at the end of the list.
    QVERIFY(
        readFile(PAVONA_SOURCE_DIR "/README.md").contains("pavona " + kAddToXscreensaver.toUtf8()));
    const QString sSettings = _user.home() + "/.xscreensaver";
    const QString sProgram = stageDir.filePath(kProgram);
    QVERIFY(_user.give());
    QCOMPARE(_user.run({sProgram, kAddToXscreensaver}), 0);
    QByteArray sAfter = readFile(sSettings);
    QVERIFY(sAfter.startsWith("# XScreenSaver Preferences File\n"));
    const int iPavona = listIndex(sAfter, kPavonaLine);
    // After xscreensaver's own savers, every one of them kept.
    QVERIFY2(iPavona > 100 && listIndex(sAfter, "maze --root") == 0, sAfter.constData());
    // Pavona alone, at once, run from the staging folder rather than from an installed package.
    const std::pair<QByteArray, QByteArray> changes[] = {
        {"\nmode:\t\trandom\n", "\nmode:\t\tone\n"},
        {"\nfade:\t\tTrue\n", "\nfade:\t\tFalse\n"},
        {"\nunfade:\t\tTrue\n", "\nunfade:\t\tFalse\n"},
        {"\nsplash:\t\tTrue\n", "\nsplash:\t\tFalse\n"},
        {"\nselected:\t-1\n", "\nselected:\t" + QByteArray::number(iPavona) + "\n"},
        {"\tpavona --root", "\t" + sProgram.toUtf8() + " --root" + _sOptions}};
    for (const auto &change : changes) {
        QVERIFY2(sAfter.contains(change.first), change.first.constData());
        sAfter.replace(change.first, change.second);
    }
    QVERIFY(PictureFixtures::writeBytes(sSettings, sAfter));
    QVERIFY(_user.give());
}

void TestInstall::watchXscreensaver(const DaemonUser &_user, const int &_iScreens,
                                    const QByteArray &_sOptions, const QColor &_colourShown,
                                    const QColor &_colourNever, const QString &_sName)
{
    XHarness x;
    QVERIFY(x.isValid());
    const QString sProgram = stageDir.filePath(kProgram);
    QProcess daemon;
    startAndActivateXscreensaver(_user, daemon);

    QTRY_COMPARE_WITH_TIMEOUT(processesOf(sProgram).size(), _iScreens, kStartTimeoutMs);
    for (const qint64 iPid : processesOf(sProgram)) {
        const QByteArray sCommand =
            readFile(QString("/proc/%1/cmdline").arg(iPid)).replace('\0', ' ');
        QVERIFY2(sCommand.contains(" --root" + _sOptions + " ") ||
                     sCommand.endsWith(" --root" + _sOptions),
                 sCommand.constData());
    }
    for (int iScreen = 0; iScreen < _iScreens; ++iScreen) {
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT(
            PictureFixtures::countPixelsNear(screen = grabScreen(iScreen), _colourShown) > 5000,
            kStartTimeoutMs);
        Screenshot::save(screen, QString("%1-%2-of-%3").arg(_sName).arg(iScreen).arg(_iScreens));
    }
    QElapsedTimer watch;
    watch.start();
    while (_colourNever.isValid() && watch.elapsed() < kNeverShownMs) {
        for (int iScreen = 0; iScreen < _iScreens; ++iScreen) {
            const QImage screen = grabScreen(iScreen);
            if (PictureFixtures::countPixelsNear(screen, _colourNever) > 0)
                Screenshot::save(screen, _sName + "-never-shown");
            QCOMPARE(PictureFixtures::countPixelsNear(screen, _colourNever), 0);
        }
        QTest::qWait(250);
    }
    QVERIFY(!x.rootHasProperty("_PAVONA_SCREENSAVER_RUNNING"));

    const qint64 iGraphics = childOf(daemon.processId(), kXscreensaverGraphics);
    QVERIFY(iGraphics > 0);
    QCOMPARE(_user.run({"xscreensaver-command", "-deactivate"}), 0);
    // The daemon's graphics process sends the saver SIGTERM and then ends. Most times it does
    // so at once; now and then, with any saver, it takes the daemon's signal only at its next
    // timer, up to a minute later: a race of xscreensaver's own. The saver's part starts there.
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(iGraphics), kDaemonEndTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(sProgram).isEmpty(), kEndTimeoutMs);
    qInfo("Pavona ended %lld ms after xscreensaver's graphics process", timer.elapsed());
    QVERIFY(!x.rootHasProperty("_PAVONA_SCREENSAVER_RUNNING"));
    for (int iScreen = 0; iScreen < _iScreens; ++iScreen)
        QTRY_COMPARE(PictureFixtures::countPixelsNear(grabScreen(iScreen), _colourShown), 0);

    _user.run({"xscreensaver-command", "-exit"});
    QVERIFY(daemon.waitForFinished(10000));
}

void TestInstall::settingsPanelWritesTheLine_data()
{
    // What the user does in Pavona's panel of the real xscreensaver-settings and the options
    // that it then writes after "--root" on Pavona's line. For a run of that line by the
    // daemon: what Pavona.ini says besides its folder of a red PNG and a green WebP, the colour
    // that the screen must show and one that it must never show (none when invalid).
    QTest::addColumn<PanelInputs>("inputs");
    QTest::addColumn<QByteArray>("sOptions");
    QTest::addColumn<QByteArray>("sIni");
    QTest::addColumn<QColor>("colourShown");
    QTest::addColumn<QColor>("colourNever");
    // A typed time stays as typed.
    QTest::newRow("5 seconds") << PanelInputs{{kSecondsStop, typed("5")}}
                               << QByteArray(" --seconds 5") << QByteArray() << QColor(Qt::red)
                               << QColor();
    QTest::newRow("10 seconds") << PanelInputs{{kSecondsStop, typed("10")}}
                                << QByteArray(" --seconds 10") << QByteArray() << QColor()
                                << QColor();
    QTest::newRow("30 seconds") << PanelInputs{{kSecondsStop, typed("30")}}
                                << QByteArray(" --seconds 30") << QByteArray() << QColor()
                                << QColor();
    // One select on and one off; what the panel passes wins over Pavona.ini.
    QTest::newRow("not the sub-folders, all formats")
        << PanelInputs{{kSubfoldersStop, choice(2)},
                       {kFormatsStop, choice(1)},
                       {kSecondsStop, typed("2")}}
        << QByteArray(" --no-subfolders --all-formats --seconds 2")
        << QByteArray("AllFormats=false\n") << QColor(Qt::green) << QColor();
    QTest::newRow("BMP, GIF, JPEG and PNG only")
        << PanelInputs{{kFormatsStop, choice(2)}, {kSecondsStop, typed("2")}}
        << QByteArray(" --no-all-formats --seconds 2") << QByteArray("AllFormats=true\n")
        << QColor(Qt::red) << QColor(Qt::green);
}

// A user sets Pavona up in xscreensaver-settings, by keyboard, and saves: the panel, read from
// the staged pavona.xml, writes the options on Pavona's line of the user's file, and the daemon
// then runs that line as written.
void TestInstall::settingsPanelWritesTheLine()
{
    QFETCH(PanelInputs, inputs);
    QFETCH(QByteArray, sOptions);
    QFETCH(QByteArray, sIni);
    QFETCH(QColor, colourShown);
    QFETCH(QColor, colourNever);
    // xscreensaver-settings reads its savers' panels from a fixed system folder: a copy of it
    // with the staged pavona.xml is laid over it in a mount namespace of the panel's own.
    if (::geteuid() != 0 || run("unshare", {"-m", "true"}).iExitCode != 0)
        QSKIP("needs root and mount namespaces to show the staged pavona.xml where "
              "xscreensaver-settings looks");
    XHarness x;
    QVERIFY(x.isValid());
    DaemonUser user;
    QVERIFY(user.isValid());
    QVERIFY(writeRedAndGreenPictures(user.home(), sIni));
    writePavonaAlone(user, QByteArray());
    if (QTest::currentTestFailed())
        return;
    const QString sSettings = user.home() + "/.xscreensaver";
    const QByteArray sProgram = stageDir.filePath(kProgram).toUtf8();
    const QByteArray sBefore = commandOf(readFile(sSettings), sProgram);
    QCOMPARE(sBefore, sProgram + " --root");

    const QString sSystemConfig = "/usr/share/xscreensaver/config";
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const Run copy =
        run("sh", {"-c", "cp \"$1\"/*.xml \"$0\" && cp \"$2\" \"$0\" && chmod -R a+rX \"$0\"",
                   config.path(), sSystemConfig,
                   stageDir.filePath("usr/share/xscreensaver/config/pavona.xml")});
    QVERIFY2(copy.iExitCode == 0, copy.sOutput.constData());

    QProcess daemon;
    user.start(daemon, {"xscreensaver", "-no-splash"});
    // Without the daemon the settings would open on a warning that it does not run.
    QTRY_VERIFY_WITH_TIMEOUT(user.run({"xscreensaver-command", "-version"}) == 0, kStartTimeoutMs);
    ProcessGroup settings;
    // A session bus of its own for GTK's application, no accessibility bus.
    settings.start(
        QStringList{"unshare", "-m", "--propagation", "private", "sh", "-c",
                    "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"", config.path(),
                    sSystemConfig} +
        user.asUser({"env", "NO_AT_BRIDGE=1", "dbus-run-session", "--", "xscreensaver-settings"}));
    QVERIFY(settings.process.state() == QProcess::Running);
    // The main window and the panel both take their title from the saver chosen, Pavona; the
    // test's X server shows no other windows.
    const QByteArray sTitle = "XScreenSaver: Pavona Settings";
    QTRY_COMPARE_WITH_TIMEOUT(x.topLevelsNamed(sTitle).size(), 1, kStartTimeoutMs);
    const xcb_window_t main = x.topLevelsNamed(sTitle).first();
    // The main window's "_Settings..." button.
    x.focus(main);
    QVERIFY(x.pressKeyWith(kAltKey, 's'));
    QTRY_COMPARE_WITH_TIMEOUT(x.topLevelsNamed(sTitle).size(), 2, kStartTimeoutMs);
    xcb_window_t dialog = XCB_WINDOW_NONE;
    for (const xcb_window_t window : x.topLevelsNamed(sTitle))
        if (window != main)
            dialog = window;
    // Without a window manager the panel opens beside the main window, off the screen.
    x.moveWindow(dialog, QPoint(0, 0));
    x.focus(dialog);
    int iStop = kFolderStop;
    for (const PanelInput &input : inputs) {
        QVERIFY(input.iStop >= iStop);
        for (; iStop < input.iStop; ++iStop)
            QVERIFY(x.pressKey(kTabKey));
        for (const uint32_t iKey : input.vKeys)
            QVERIFY(x.pressKey(iKey));
    }
    // "Save" is the last button, which a change has made available: back past the folder's
    // entry, round to the end.
    for (; iStop >= kFolderStop; --iStop)
        QVERIFY(x.pressKey(kBackTabKey));
    // For the screenshot alone, which nothing checks.
    QTest::qWait(500);
    Screenshot::save(x.grabScreen(x.geometry(dialog).intersected(QRect(QPoint(), x.screenSize()))),
                     QString("xscreensaver-settings-%1").arg(QTest::currentDataTag()));
    QVERIFY(x.pressKey(kReturnKey));
    QByteArray sCommand;
    QTRY_VERIFY_WITH_TIMEOUT((sCommand = commandOf(readFile(sSettings), sProgram)) != sBefore,
                             kSaveTimeoutMs);
    QCOMPARE(sCommand, sProgram + " --root" + sOptions);

    // Closed as from its title bar, the settings end their preview of the saver as well.
    x.sendClientMessage(main, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    QVERIFY(settings.process.waitForFinished(kEndTimeoutMs));
    settings.end();
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(sProgram).isEmpty(), kEndTimeoutMs);
    user.run({"xscreensaver-command", "-exit"});
    QVERIFY(daemon.waitForFinished(10000));
    if (colourShown.isValid())
        watchXscreensaver(user, 1, sOptions, colourShown, colourNever,
                          QString("xscreensaver-settings-run-%1").arg(QTest::currentDataTag()));
}

void TestInstall::mateRunsIt()
{
    // MATE runs only savers that lie in the system's folder of them. A private mount
    // namespace shows the staged folder there to this test's processes alone.
    if (::geteuid() != 0 || run("unshare", {"-m", "true"}).iExitCode != 0)
        QSKIP("needs root and mount namespaces to show the staged program where MATE looks");
    // MATE starts its savers without XDG_RUNTIME_DIR, and Qt then makes one in /tmp for the
    // user, nobody; one that this run made goes with it.
    const QString sQtRuntime = "/tmp/runtime-nobody";
    const bool bHadRuntime = QFileInfo::exists(sQtRuntime);
    const auto runtime = qScopeGuard([&] {
        if (!bHadRuntime)
            QDir().rmdir(sQtRuntime);
    });
    XHarness x;
    DaemonUser user;
    QVERIFY(user.isValid());
    QVERIFY(writeRedPictures(user.home()));
    // MATE's own settings, through GLib's key file: Pavona alone, no lock.
    QVERIFY(QDir().mkpath(user.home() + "/.config/glib-2.0/settings"));
    QVERIFY(PictureFixtures::writeBytes(user.home() + "/.config/glib-2.0/settings/keyfile",
                                        "[org/mate/screensaver]\nmode='single'\n"
                                        "themes=['screensavers-pavona']\nlock-enabled=false\n"));
    QVERIFY(user.give());
    // In a session bus of its own: the daemon, activated once it answers, until "stop" appears.
    const QString sSession = "mate-screensaver --no-daemon 2>/dev/null & daemon=$!;"
                             "until mate-screensaver-command --query >/dev/null 2>&1;"
                             "do sleep 0.5; done;"
                             "mate-screensaver-command --activate >/dev/null;"
                             "until [ -e \"$HOME/stop\" ]; do sleep 0.2; done;"
                             "kill $daemon; wait";
    const QStringList listSession =
        user.asUser({"env", "GSETTINGS_BACKEND=keyfile",
                     "XDG_DATA_DIRS=" + stageDir.filePath("usr/share") + ":/usr/share",
                     "dbus-run-session", "--", "sh", "-c", sSession});
    QProcess session;
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start("unshare", QStringList{"-m", "--propagation", "private", "sh", "-c",
                                         "mount --bind \"$0\" /usr/libexec/xscreensaver && "
                                         "exec \"$@\"",
                                         stageDir.filePath("usr/libexec/xscreensaver")} +
                                 listSession);
    QVERIFY(session.waitForStarted());

    const QString sProgram = "/usr/libexec/xscreensaver/pavona";
    QTRY_COMPARE_WITH_TIMEOUT(processesOf(sProgram).size(), 1, kStartTimeoutMs);
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(
        PictureFixtures::countPixelsNear(screen = x.grabScreen(), Qt::red) > 5000, kStartTimeoutMs);
    Screenshot::save(screen, "mate-screensaver");

    QVERIFY(PictureFixtures::writeBytes(user.home() + "/stop", ""));
    QVERIFY(session.waitForFinished(kStartTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(sProgram).isEmpty(), kStartTimeoutMs);
    QVERIFY(!x.rootHasProperty("_PAVONA_SCREENSAVER_RUNNING"));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
