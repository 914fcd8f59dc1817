// The settings dialog as Windows would start it: a private copy of "Pavona.scr" run with the
// command lines that open the dialog, driven from outside through the X server, and a folder
// chosen there that the full-screen saver then shows.

#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "Screenshot.h"
#include "XHarness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QtTest>

namespace
{

constexpr uint32_t kReturnKeySym = 0xff0d;
constexpr uint32_t kEscapeKeySym = 0xff1b;
constexpr int kStartTimeoutMs = 15000;

} // namespace

class TestDialogProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensDialog_data();
    void opensDialog();
    void chosenFolderIsShownBySaver();

private:
    XHarness x;
};

void TestDialogProcess::initTestCase()
{
    QVERIFY2(x.isValid(), "no X server with XTEST");
}

void TestDialogProcess::opensDialog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("saved");

    QTest::newRow("no argument, OK") << QStringList() << uint(kReturnKeySym) << true;
    QTest::newRow("/c, OK") << QStringList{"/c"} << uint(kReturnKeySym) << true;
    QTest::newRow("/c:1234, OK") << QStringList{"/c:1234"} << uint(kReturnKeySym) << true;
    QTest::newRow("/p:1234, OK") << QStringList{"/p:1234"} << uint(kReturnKeySym) << true;
    QTest::newRow("/C, Escape") << QStringList{"/C"} << uint(kEscapeKeySym) << false;
}

void TestDialogProcess::opensDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(uint, key);
    QFETCH(bool, saved);
    SaverProcess process;
    const QString sIni = process.userSettingsFile();
    process.start(arguments);
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(process.pid(), "Settings"), kStartTimeoutMs);
    QVERIFY(!QFile::exists(sIni));

    x.focus(x.topLevelOf(process.pid(), "Settings"));
    QVERIFY(x.pressKey(key));
    QVERIFY(process.waitForExit());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QFile::exists(sIni), saved);
    if (saved) {
        const QSettings settings(sIni, QSettings::IniFormat);
        QVERIFY(settings.contains("FilePath"));
        QCOMPARE(settings.value("FilePath").toString(), QString(""));
    }
}

void TestDialogProcess::chosenFolderIsShownBySaver()
{
    SaverProcess program;
    const QString sImages = program.folder() + "/images";
    QVERIFY(QDir().mkpath(sImages));
    QImage red(300, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(sImages + "/red.png"));

    program.start({"/c"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(program.pid(), "Settings"), kStartTimeoutMs);
    x.focus(x.topLevelOf(program.pid(), "Settings"));
    QVERIFY(x.typeText(sImages));
    // OK only once the folder has reached the preview: OK saves what the preview holds.
    QTest::qWait(1000);
    QVERIFY(x.pressKey(kReturnKeySym));
    QVERIFY(program.waitForExit());
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(
        QSettings(program.userSettingsFile(), QSettings::IniFormat).value("FilePath").toString(),
        sImages);

    program.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(program.pid()), kStartTimeoutMs);
    // The first pages are folder pictures: red where a generated page would be white.
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(
        PictureFixtures::countPixelsNear(screen = x.grabScreen(), Qt::red) > 5000, 10000);
    Screenshot::save(screen, "saver-after-dialog");
    x.clickButton(1);
    QVERIFY(program.waitForExit());
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestDialogProcess)

#include "tst_dialog_process.moc"
