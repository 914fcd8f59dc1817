// The Windows setup program, Pavona-<version>-setup.exe, and the uninstaller it leaves, run by
// Wine in a fresh Wine prefix as an administrator runs them on Windows: silently with "/S",
// and page by page as a user clicks through them.

#include "PictureFixtures.h"
#include "Screenshot.h"
#include "WineSession.h"
#include "XHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString kUninstallKey =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pavona";
const QString kDesktopKey = "HKCU\\Control Panel\\Desktop";
const QString kInstalledSaver = "C:\\windows\\system32\\Pavona.scr";
const QString kOtherSaver = "C:\\windows\\system32\\Other.scr";
constexpr uint32_t kKeysymA = 0x61;
constexpr uint32_t kReturnKeySym = 0xff0d;
// Wine starts its own services along with the first program of a prefix.
constexpr int kStartTimeoutMs = 90000;
constexpr int kExitTimeoutMs = 60000;

} // namespace

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installAndRemove_data();
    void installAndRemove();
    void installedSaverKeepsItsSettings();
    void setupPages();

private:
    bool install(const QStringList &_listArguments) const;
    bool remove() const;
    QString screenSaver() const { return wine.registryValue(kDesktopKey, "SCRNSAVE.EXE"); }
    QProcess *startProgram(const QStringList &_listArguments);

    QTemporaryDir prefix;
    XHarness x;
    WineSession wine{prefix.path() + "/prefix"};
};

void TestSetup::initTestCase()
{
    QVERIFY2(x.isValid(), "no X server with XTEST");
    QVERIFY2(QFile::exists(PAVONA_WINDOWS_SETUP), PAVONA_WINDOWS_SETUP " is missing");
    QVERIFY2(wine.isReady(), qPrintable(wine.error()));
}

// Runs the setup program to its end; true when it ended with 0.
bool TestSetup::install(const QStringList &_listArguments) const
{
    QProcess setup;
    setup.setProcessEnvironment(wine.environment());
    setup.start(PAVONA_WINE, QStringList{PAVONA_WINDOWS_SETUP} + _listArguments);
    return setup.waitForFinished(kExitTimeoutMs) &&
           WineSession::endedWell(setup.exitStatus(), setup.exitCode());
}

// Runs the uninstaller silently as "Apps & features" names it; it goes on from a copy of its
// own after the first process has ended, so wait until its work is seen.
bool TestSetup::remove() const
{
    const QString sCommand = wine.registryValue(kUninstallKey, "QuietUninstallString");
    const QString sUninstaller = sCommand.section('"', 1, 1);
    if (sUninstaller.isEmpty() || !sCommand.endsWith(" /S"))
        return false;
    QProcess uninstaller;
    uninstaller.setProcessEnvironment(wine.environment());
    uninstaller.start(PAVONA_WINE, {sUninstaller, "/S"});
    if (!uninstaller.waitForFinished(kExitTimeoutMs) ||
        !WineSession::endedWell(uninstaller.exitStatus(), uninstaller.exitCode()))
        return false;
    QDeadlineTimer deadline(kExitTimeoutMs);
    while (QFile::exists(wine.unixPath(sUninstaller)) && !deadline.hasExpired())
        QTest::qWait(200);
    return !QFile::exists(wine.unixPath(sUninstaller));
}

QProcess *TestSetup::startProgram(const QStringList &_listArguments)
{
    auto *pProcess = new QProcess(this);
    pProcess->setProcessEnvironment(wine.environment());
    pProcess->start(PAVONA_WINE, _listArguments);
    pProcess->waitForStarted();
    return pProcess;
}

void TestSetup::installAndRemove_data()
{
    // The setup program's arguments; the screen saver set before it runs, the one it leaves,
    // the one the user chooses afterwards and the one the uninstaller leaves (null: none).
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<QString>("sBefore");
    QTest::addColumn<QString>("sInstalled");
    QTest::addColumn<QString>("sChosenSince");
    QTest::addColumn<QString>("sRemoved");
    const QString sNone;
    QTest::newRow("asked to be the screen saver")
        << QStringList{"/S", "/SCREENSAVER"} << sNone << kInstalledSaver << sNone << sNone;
    QTest::newRow("not asked, another saver set")
        << QStringList{"/S"} << kOtherSaver << kOtherSaver << sNone << kOtherSaver;
    QTest::newRow("not asked, none set") << QStringList{"/S"} << sNone << sNone << sNone << sNone;
    QTest::newRow("another saver chosen since") << QStringList{"/S", "/SCREENSAVER"} << sNone
                                                << kInstalledSaver << kOtherSaver << kOtherSaver;
}

void TestSetup::installAndRemove()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QString, sBefore);
    QFETCH(QString, sInstalled);
    QFETCH(QString, sChosenSince);
    QFETCH(QString, sRemoved);
    // The rows share the test's prefix: each starts from its own setting.
    if (sBefore.isNull())
        wine.run({"reg", "delete", kDesktopKey, "/v", "SCRNSAVE.EXE", "/f"});
    else
        QVERIFY(wine.setRegistryValue(kDesktopKey, "SCRNSAVE.EXE", sBefore));
    QCOMPARE(screenSaver(), sBefore);
    const QString sActiveBefore = wine.registryValue(kDesktopKey, "ScreenSaveActive");
    const QString sSettings = wine.appData() + "/Pavona/Pavona.ini";
    QVERIFY(QDir().mkpath(QFileInfo(sSettings).path()));
    QVERIFY(PictureFixtures::writeBytes(sSettings, "[General]\r\nFilePath=C:\\\\Bilder\r\n"));

    QVERIFY(install(listArguments));
    // The saver in the 64-bit system folder, byte for byte.
    QFile installed(wine.unixPath(kInstalledSaver));
    QFile built(PAVONA_WINDOWS_SAVER);
    QVERIFY(installed.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
    QVERIFY(installed.readAll() == built.readAll());
    // Its entry in "Apps & features".
    QCOMPARE(wine.registryValue(kUninstallKey, "DisplayName"), QString("Pavona"));
    QCOMPARE(wine.registryValue(kUninstallKey, "DisplayVersion"), QString(PAVONA_VERSION));
    QCOMPARE(wine.registryValue(kUninstallKey, "Publisher"), QString("The Pavona developers"));
    QCOMPARE(wine.registryValue(kUninstallKey, "DisplayIcon"), kInstalledSaver + ",0");
    const uint iSizeKiB = wine.registryValue(kUninstallKey, "EstimatedSize").toUInt(nullptr, 16);
    QVERIFY2(iSizeKiB >= built.size() / 1024, qPrintable(QString::number(iSizeKiB)));
    QVERIFY(wine.registryValue(kUninstallKey, "UninstallString").endsWith("Uninstall.exe\""));
    QVERIFY(wine.run({"uninstaller", "--list"}).contains("Pavona"));
    QCOMPARE(screenSaver(), sInstalled);
    const bool bAsked = listArguments.contains("/SCREENSAVER");
    QCOMPARE(wine.registryValue(kDesktopKey, "ScreenSaveActive"),
             bAsked ? QString("1") : sActiveBefore);

    if (!sChosenSince.isNull())
        QVERIFY(wine.setRegistryValue(kDesktopKey, "SCRNSAVE.EXE", sChosenSince));
    QVERIFY(remove());
    QVERIFY(!QFile::exists(installed.fileName()));
    QCOMPARE(wine.registryValue(kUninstallKey, "DisplayName"), QString());
    QVERIFY(!wine.run({"uninstaller", "--list"}).contains("Pavona"));
    QCOMPARE(screenSaver(), sRemoved);
    // A silent removal keeps the user's settings.
    QVERIFY(QFile::exists(sSettings));
}

// The installed saver, in a folder its user cannot write on Windows, keeps the folder chosen
// in its dialog in %APPDATA% and shows that folder's pictures when Windows starts it.
void TestSetup::installedSaverKeepsItsSettings()
{
    // The rows before leave the user's settings, as a silent removal does: this user has none.
    QFile::remove(wine.appData() + "/Pavona/Pavona.ini");
    QVERIFY(install({"/S", "/SCREENSAVER"}));
    const QString sPictures = prefix.path() + "/pictures";
    QVERIFY(QDir().mkpath(sPictures));
    QVERIFY(PictureFixtures::writeSolid(sPictures + "/red.jpg", QSize(300, 450), Qt::red));

    QProcess *pDialog = startProgram({screenSaver(), "/c"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(pDialog->processId(), "Settings"), kStartTimeoutMs);
    x.focus(x.topLevelOf(pDialog->processId(), "Settings"));
    QVERIFY(x.typeText(WineSession::windowsPath(sPictures)));
    QTest::qWait(1000);
    QVERIFY(x.pressKey(kReturnKeySym));
    QVERIFY(pDialog->waitForFinished(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(pDialog->exitStatus(), pDialog->exitCode()));
    QVERIFY(QFile::exists(wine.appData() + "/Pavona/Pavona.ini"));
    QVERIFY(!QFile::exists(wine.unixPath("C:\\windows\\system32\\Pavona.ini")));

    // As Windows starts the screen saver that the user's setting names.
    QProcess *pSaver = startProgram({screenSaver(), "/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(pSaver->processId()), kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(PictureFixtures::countPixelsNear(x.grabScreen(), Qt::red) > 5000,
                             kStartTimeoutMs);
    x.focus(x.topLevelOf(pSaver->processId()));
    QVERIFY(x.pressKey(kKeysymA));
    QVERIFY(pSaver->waitForFinished(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(pSaver->exitStatus(), pSaver->exitCode()));
    // The functions after this one share the prefix.
    QVERIFY(remove());
}

// The pages a user clicks through: the welcome page, then the finish page, whose first option
// (on at first) makes Pavona the screen saver.
void TestSetup::setupPages()
{
    // A user with no screen saver chosen, whatever the functions before left.
    wine.run({"reg", "delete", kDesktopKey, "/v", "SCRNSAVE.EXE", "/f"});
    QCOMPARE(screenSaver(), QString());
    QProcess *pSetup = startProgram({PAVONA_WINDOWS_SETUP});
    const QByteArray sTitle = "Pavona Setup";
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(pSetup->processId(), sTitle), kStartTimeoutMs);
    const xcb_window_t window = x.topLevelOf(pSetup->processId(), sTitle);
    QTest::qWait(1000);
    Screenshot::save(x.grabScreen(x.geometry(window)), "windows-setup-welcome");
    x.focus(window);
    QVERIFY(x.pressKey(kReturnKeySym));
    // The size in "Apps & features" is the last thing the installing page writes.
    QTRY_VERIFY_WITH_TIMEOUT(!wine.registryValue(kUninstallKey, "EstimatedSize").isEmpty(),
                             kExitTimeoutMs);
    QTest::qWait(3000);
    Screenshot::save(x.grabScreen(x.geometry(window)), "windows-setup-finish");
    QCOMPARE(screenSaver(), QString());
    x.focus(window);
    QVERIFY(x.pressKey(kReturnKeySym));
    QVERIFY(pSetup->waitForFinished(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(pSetup->exitStatus(), pSetup->exitCode()));
    QCOMPARE(screenSaver(), kInstalledSaver);
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
