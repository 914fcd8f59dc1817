// The settings dialog as Windows would start it: a private copy of "Pavona.scr" run with the
// command lines that open the dialog, driven from outside through the X server, and a folder
// chosen there that the full-screen saver then shows.

#include "XcbDriver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr uint32_t kReturnKeySym = 0xff0d;
constexpr uint32_t kEscapeKeySym = 0xff1b;
constexpr int kStartTimeoutMs = 15000;

// A copy of the program in its own folder, so that "Pavona.ini" beside it is its own.
QString copyProgram(const QTemporaryDir &_dir)
{
    const QString sProgram = _dir.path() + "/Pavona.scr";
    return QFile::copy(PAVONA_EXECUTABLE, sProgram) ? sProgram : QString();
}

int countRedPixels(const QImage &_image)
{
    int iCount = 0;
    for (int y = 0; y < _image.height(); ++y) {
        const auto *pLine = reinterpret_cast<const QRgb *>(_image.constScanLine(y));
        for (int x = 0; x < _image.width(); ++x)
            if (qRed(pLine[x]) > 200 && qGreen(pLine[x]) < 60 && qBlue(pLine[x]) < 60)
                ++iCount;
    }
    return iCount;
}

void saveScreenshot(const QImage &_image, const QString &_sName)
{
    QDir().mkpath(PAVONA_SCREENSHOT_DIR);
    _image.save(QString(PAVONA_SCREENSHOT_DIR) + "/" + _sName);
}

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
    XcbDriver driver;
};

void TestDialogProcess::initTestCase()
{
    QVERIFY2(driver.isValid(), "no X server with XTEST");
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
    const QTemporaryDir dir;
    const QString sProgram = copyProgram(dir);
    QVERIFY(!sProgram.isEmpty());
    const QString sIni = dir.path() + "/Pavona.ini";

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(sProgram, arguments);
    QVERIFY(process.waitForStarted());
    const xcb_window_t window =
        driver.waitForWindow(process.processId(), "Settings", kStartTimeoutMs);
    QVERIFY2(window != XCB_WINDOW_NONE, "no window titled \"Settings\"");
    QVERIFY(process.state() == QProcess::Running);
    QVERIFY(!QFile::exists(sIni));

    driver.focus(window);
    QVERIFY(driver.pressKey(key));
    QVERIFY(process.waitForFinished(10000));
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
    const QTemporaryDir dir;
    const QString sProgram = copyProgram(dir);
    QVERIFY(!sProgram.isEmpty());
    const QString sImages = dir.path() + "/images";
    QVERIFY(QDir().mkpath(sImages));
    QImage red(300, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(sImages + "/red.png"));

    QProcess dialog;
    dialog.setProcessChannelMode(QProcess::ForwardedChannels);
    dialog.start(sProgram, QStringList{"/c"});
    QVERIFY(dialog.waitForStarted());
    const xcb_window_t dialogWindow =
        driver.waitForWindow(dialog.processId(), "Settings", kStartTimeoutMs);
    QVERIFY(dialogWindow != XCB_WINDOW_NONE);
    driver.focus(dialogWindow);
    QVERIFY(driver.typeText(sImages));
    // OK only once the folder has reached the preview: OK saves what the preview holds.
    QTest::qWait(1000);
    QVERIFY(driver.pressKey(kReturnKeySym));
    QVERIFY(dialog.waitForFinished(10000));
    QCOMPARE(dialog.exitCode(), 0);
    QCOMPARE(
        QSettings(dir.path() + "/Pavona.ini", QSettings::IniFormat).value("FilePath").toString(),
        sImages);

    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    saver.start(sProgram, QStringList{"/s"});
    QVERIFY(saver.waitForStarted());
    QVERIFY(driver.waitForWindow(saver.processId(), QByteArray(), kStartTimeoutMs) !=
            XCB_WINDOW_NONE);
    // The first pages are folder pictures: red where a generated page would be white.
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(countRedPixels(screen = driver.grabScreen()) > 5000, 10000);
    saveScreenshot(screen, "saver-after-dialog.png");
    driver.clickButton(1);
    QVERIFY(saver.waitForFinished(10000));
    QCOMPARE(saver.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestDialogProcess)

#include "tst_dialog_process.moc"
