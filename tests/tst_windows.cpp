// The Windows "Pavona.scr", cross-built against a static Qt for Windows, run by Wine on the
// test's X server as Windows runs a screen saver: full screen, as a preview inside a host
// window of another program, and as the settings dialog. Input comes through the X server as
// a user's would; SaverHost.exe plays the parts of Windows that another process plays.

#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "Screenshot.h"
#include "StallingMount.h"
#include "WineSession.h"
#include "XHarness.h"
#include "book/pictures/FolderWorker.h"
#include "book/pictures/PictureWorker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kKeysymA = 0x61;
constexpr uint32_t kReturnKeySym = 0xff0d;
constexpr uint32_t kEscapeKeySym = 0xff1b;
// Wine starts its own services along with the first program of a session.
constexpr int kStartTimeoutMs = 90000;
constexpr int kExitTimeoutMs = 30000;
const QRect kHostClient(0, 0, 320, 240);
// Qt's logging rules that make the saver say where its pictures are decoded and which way its
// frames go, on its standard error even without a console. Wine keeps Qt's variables of this
// machine from Windows programs, so they go into the user's environment in the prefix.
const QString kUserEnvironment = "HKCU\\Environment";
const QVector<QPair<QString, QString>> kLogging{
    {"QT_LOGGING_RULES", "pavona.pictures.debug=true;pavona.frames.debug=true"},
    {"QT_FORCE_STDERR_LOGGING", "1"}};
// Wine's TIFF decoder, whose registration lists the name endings it reads.
const QString kWicTiffDecoder = "HKCR\\CLSID\\{B54E85D9-FE23-499F-8B88-6ACEA713752B}";

// How the two halves of the test picture, red over blue as stored, stand on the screen.
enum class Halves {
    // Side by side, blue on the left: turned a quarter clockwise, as its tag says.
    Beside,
    // Red over blue, as stored.
    Above,
    // No picture: white pages with their numbers.
    Numbered,
    // Anything else, such as the black screen before the first frame or a turning leaf.
    Unclear
};

// What the screen shows of the test picture: how its halves stand, and its width over its
// height on the left page, where the picture keeps its true shape (0 without a picture).
struct Shown {
    Halves halves = Halves::Unclear;
    double dAspect = 0;
};

// Whether _rgb is the test picture's _color on the screen, where it is lit and filtered.
bool isNear(const QRgb &_rgb, const QColor &_color)
{
    return qAbs(qRed(_rgb) - _color.red()) < 60 && qAbs(qGreen(_rgb) - _color.green()) < 60 &&
           qAbs(qBlue(_rgb) - _color.blue()) < 60;
}

Shown shownOn(const QImage &_screen)
{
    QPointF pointRed, pointBlue;
    int iRed = 0, iBlue = 0, iWhite = 0;
    QRect rectLeft;
    for (int y = 0; y < _screen.height(); y += 2)
        for (int x = 0; x < _screen.width(); x += 2) {
            const QRgb rgb = _screen.pixel(x, y);
            const bool bRed = isNear(rgb, Qt::red);
            const bool bBlue = !bRed && isNear(rgb, Qt::blue);
            if (bRed) {
                pointRed += QPointF(x, y);
                ++iRed;
            } else if (bBlue) {
                pointBlue += QPointF(x, y);
                ++iBlue;
            } else if (isNear(rgb, Qt::white)) {
                ++iWhite;
            }
            if ((bRed || bBlue) && x < _screen.width() / 2)
                rectLeft |= QRect(x, y, 2, 2);
        }
    Shown shown;
    if (iRed > 1000 && iBlue > 1000) {
        const QPointF pointApart = pointRed / iRed - pointBlue / iBlue;
        if (pointApart.x() > 3 * qAbs(pointApart.y()))
            shown.halves = Halves::Beside;
        else if (-pointApart.y() > 3 * qAbs(pointApart.x()))
            shown.halves = Halves::Above;
        shown.dAspect = rectLeft.isEmpty() ? 0 : double(rectLeft.width()) / rectLeft.height();
    } else if (iRed + iBlue < 100 && iWhite > 5000) {
        shown.halves = Halves::Numbered;
    }
    return shown;
}

// The test picture, 120 x 40, red over blue.
QImage halvesImage()
{
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    return picture;
}

// The test picture in _sFormat; with _iTransformation stored as its orientation tag where the
// format has one.
QByteArray halvesPicture(const QByteArray &_sFormat, const int &_iTransformation)
{
    const QImage picture = halvesImage();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, _sFormat);
    writer.setTransformation(QImageIOHandler::Transformations(_iTransformation));
    return writer.write(picture) ? buffer.data() : QByteArray();
}

// The test picture as an uncompressed true-colour TGA, its rows from the bottom up as the
// format stores them unless told otherwise. No reader of Qt's in the saver reads TGA; Wine's
// WIC has a decoder for it.
QByteArray halvesTga()
{
    const QImage picture = halvesImage();
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(picture.width() & 0xff);
    tga[13] = char(picture.width() >> 8);
    tga[14] = char(picture.height() & 0xff);
    tga[15] = char(picture.height() >> 8);
    tga[16] = 24;
    for (int y = picture.height() - 1; y >= 0; --y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb rgb = picture.pixel(x, y);
            tga += char(qBlue(rgb));
            tga += char(qGreen(rgb));
            tga += char(qRed(rgb));
        }
    return tga;
}

// Whether a process of this machine has each of _listWords in its command line, as Wine
// shows a Windows program's own.
bool anyProcessWith(const QByteArrayList &_listWords)
{
    for (const QString &sPid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/" + sPid + "/cmdline");
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray sLine = file.readAll();
        if (std::all_of(_listWords.begin(), _listWords.end(),
                        [&sLine](const QByteArray &_sWord) { return sLine.contains(_sWord); }))
            return true;
    }
    return false;
}

// Sends one command to SaverHost.exe and answers its one-line reply.
QByteArray ask(QProcess &_host, const QByteArray &_sCommand, const int &_iTimeoutMs = 10000)
{
    if (!_sCommand.isEmpty())
        _host.write(_sCommand + "\n");
    QDeadlineTimer deadline(_iTimeoutMs);
    while (!_host.canReadLine() && !deadline.hasExpired())
        _host.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return _host.readLine().trimmed();
}

} // namespace

Q_DECLARE_METATYPE(Halves)

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullScreen_data();
    void fullScreen();
    void preview_data();
    void preview();
    void settings_data();
    void settings();
    void settingsUnwritable();
    void handWrittenFolder_data();
    void handWrittenFolder();
    void formats_data();
    void formats();
    void pictureWorkers();
    void workerAnswersUnchanged();
    void endsWhileFolderStalls();
    void directFrames_data();
    void directFrames();

private:
    QByteArray saverState() const;
    QRect startPreview(QProcess &_host, const SaverProcess &_saver) const;
    // Whether the savers started from now on say what runs (_bOn) or not.
    bool sayWhatRuns(const bool &_bOn) const;
    SaverProcess *newSaver() const;
    bool prepareFolder(const SaverProcess &_saver) const;
    bool showsRedPages(SaverProcess &_saver);
    QString userSettingsFolder() const { return wine.appData() + "/Pavona"; }

    XHarness x;
    WineSession wine;
};

void TestWindows::initTestCase()
{
    QVERIFY2(x.isValid(), "no X server with XTEST");
    QVERIFY2(QFile::exists(PAVONA_WINDOWS_SAVER), PAVONA_WINDOWS_SAVER " is missing");
    QVERIFY2(wine.isReady(), qPrintable(wine.error()));
}

QByteArray TestWindows::saverState() const
{
    return wine.run({PAVONA_SAVER_HOST, "running"}).trimmed();
}

SaverProcess *TestWindows::newSaver() const
{
    return new SaverProcess(PAVONA_WINDOWS_SAVER, wine.runner(), wine.environment());
}

// A JPEG in a folder that "Pavona.ini" beside the saver names.
bool TestWindows::prepareFolder(const SaverProcess &_saver) const
{
    const QString sPictures = _saver.folder() + "/pictures";
    QImage red(300, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    QSettings settings(_saver.folder() + "/Pavona.ini", QSettings::IniFormat);
    settings.setValue("FilePath", WineSession::windowsPath(sPictures));
    settings.sync();
    return QDir().mkpath(sPictures) && red.save(sPictures + "/red.jpg", "JPEG", 95) &&
           settings.status() == QSettings::NoError;
}

void TestWindows::fullScreen_data()
{
    QTest::addColumn<QString>("sInput");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("key") << "key" << true;
    QTest::newRow("left button") << "button 1" << true;
    QTest::newRow("right button") << "button 3" << true;
    QTest::newRow("wheel") << "button 4" << false;
    QTest::newRow("twelve moves") << "moves" << true;
}

void TestWindows::fullScreen()
{
    QFETCH(QString, sInput);
    QFETCH(bool, bCloses);
    QScopedPointer<SaverProcess> saver(newSaver());
    QVERIFY(prepareFolder(*saver));
    QCOMPARE(saverState(), QByteArray("running 0"));
    saver->start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver->pid()), kStartTimeoutMs);
    const xcb_window_t window = x.topLevelOf(saver->pid());
    QCOMPARE(x.geometry(window), QRect(QPoint(0, 0), x.screenSize()));
    // The book on black, its pages the folder's red picture.
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(
        PictureFixtures::countPixelsNear(screen = x.grabScreen(), Qt::red) > 5000, kStartTimeoutMs);
    QCOMPARE(screen.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(screen.pixel(screen.width() - 3, screen.height() - 3), qRgb(0, 0, 0));
    Screenshot::save(screen, "windows-saver");
    QCOMPARE(saverState(), QByteArray("running 1"));

    x.focus(window);
    if (sInput == "key") {
        x.pressKey(kKeysymA);
    } else if (sInput.startsWith("button")) {
        x.clickButton(uint8_t(sInput.split(' ')[1].toInt()));
    } else {
        // One at a time, each long enough to arrive on its own: Windows merges queued moves.
        for (int i = 0; i < 12; ++i) {
            if (i == 11)
                QVERIFY2(saver->isRunning(), "ended before the twelfth move");
            x.movePointer(QPoint(200 + 13 * i, 150 + 7 * i));
            QTest::qWait(500);
        }
    }
    if (!bCloses) {
        QVERIFY(!saver->waitForExit(2000));
        QCOMPARE(saverState(), QByteArray("running 1"));
        x.pressKey(kKeysymA);
    }
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
    QCOMPARE(saverState(), QByteArray("running 0"));
}

void TestWindows::preview_data()
{
    QTest::addColumn<QByteArray>("sEvent");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("host destroyed") << QByteArray("destroy") << true;
    QTest::newRow("system command") << QByteArray("syscommand") << true;
    QTest::newRow("key and click") << QByteArray("input") << false;
}

// Starts SaverHost.exe with its host window and "Pavona.scr /p <host>" in it; answers the
// host's client area on the screen, empty when the host did not answer.
QRect TestWindows::startPreview(QProcess &_host, const SaverProcess &_saver) const
{
    _host.setProcessEnvironment(wine.environment());
    _host.start(PAVONA_WINE,
                {PAVONA_SAVER_HOST, "preview", WineSession::windowsPath(_saver.executable())});
    const QList<QByteArray> listHost = ask(_host, {}, kStartTimeoutMs).split(' ');
    if (listHost.size() != 6 || listHost[0] != "host")
        return QRect();
    return QRect(listHost[2].toInt(), listHost[3].toInt(), listHost[4].toInt(),
                 listHost[5].toInt());
}

void TestWindows::preview()
{
    QFETCH(QByteArray, sEvent);
    QFETCH(bool, bCloses);
    QScopedPointer<SaverProcess> saver(newSaver());
    QProcess host;
    const QRect client = startPreview(host, *saver);
    QCOMPARE(client.size(), kHostClient.size());

    // The preview's window is the host's child and fills its client area. What it draws is
    // not looked at: Wine renders an OpenGL child of another process's window off screen.
    QTRY_COMPARE_WITH_TIMEOUT(ask(host, "child"), QByteArray("child 0 0 320 240"), kStartTimeoutMs);
    host.write(sEvent + "\n");
    if (!bCloses) {
        QCOMPARE(ask(host, "wait 2000", kExitTimeoutMs), QByteArray("running"));
        host.write("destroy\n");
    }
    QCOMPARE(ask(host, "wait 30000", kExitTimeoutMs + 10000), QByteArray("exit 0"));
    host.closeWriteChannel();
    QVERIFY(host.waitForFinished(kExitTimeoutMs));
}

void TestWindows::settings_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<uint>("iKey");
    // Whether a settings file lies beside the saver before it starts; if not, the folder is
    // saved in %APPDATA%\Pavona.
    QTest::addColumn<bool>("bBeside");
    QTest::addColumn<bool>("bSaved");
    QTest::newRow("/c, OK") << QStringList{"/c"} << uint(kReturnKeySym) << false << true;
    QTest::newRow("no argument, OK") << QStringList{} << uint(kReturnKeySym) << false << true;
    QTest::newRow("/c, Escape") << QStringList{"/c"} << uint(kEscapeKeySym) << false << false;
    QTest::newRow("file beside, OK") << QStringList{"/c"} << uint(kReturnKeySym) << true << true;
}

void TestWindows::settings()
{
    QFETCH(QStringList, listArguments);
    QFETCH(uint, iKey);
    QFETCH(bool, bBeside);
    QFETCH(bool, bSaved);
    QScopedPointer<SaverProcess> saver(newSaver());
    const QString sBeside = saver->folder() + "/Pavona.ini";
    const QString sUser = userSettingsFolder() + "/Pavona.ini";
    QVERIFY(QDir(userSettingsFolder()).removeRecursively());
    // A file with no folder in it, so that the field starts empty.
    if (bBeside)
        QVERIFY(PictureFixtures::writeBytes(sBeside, "[General]\r\nFilePath=\r\n"));
    const QString sTyped = "C:\\Users\\Me\\Pictures";
    saver->start(listArguments);
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver->pid(), "Settings"), kStartTimeoutMs);
    const xcb_window_t window = x.topLevelOf(saver->pid(), "Settings");
    x.focus(window);
    // Typed into the folder field, which has the focus.
    QVERIFY(x.typeText(sTyped));
    QTest::qWait(1500);
    if (bSaved && !bBeside)
        Screenshot::save(x.grabScreen(x.geometry(window)), "windows-settings");
    QVERIFY(x.pressKey(iKey));
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
    const QString sSaved = bBeside ? sBeside : sUser;
    QCOMPARE(QFile::exists(sSaved), bSaved || bBeside);
    QCOMPARE(QFile::exists(bBeside ? sUser : sBeside), false);
    if (bSaved)
        QCOMPARE(QSettings(sSaved, QSettings::IniFormat).value("FilePath").toString(), sTyped);
    QVERIFY(QDir(userSettingsFolder()).removeRecursively());
}

// %APPDATA%\Pavona cannot be made: the dialog says so and stays open, and nothing is written.
void TestWindows::settingsUnwritable()
{
    QScopedPointer<SaverProcess> saver(newSaver());
    QVERIFY(QDir(userSettingsFolder()).removeRecursively());
    QVERIFY(PictureFixtures::writeBytes(userSettingsFolder(), "a file, not a folder"));
    saver->start({"/c"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver->pid(), "Settings"), kStartTimeoutMs);
    x.focus(x.topLevelOf(saver->pid(), "Settings"));
    QVERIFY(x.typeText("C:\\Users\\Me\\Pictures"));
    QTest::qWait(1000);
    QVERIFY(x.pressKey(kReturnKeySym));
    QTest::qWait(3000);
    Screenshot::save(x.grabScreen(), "windows-settings-unwritable");
    QVERIFY2(saver->isRunning(), "the dialog closed as if the folder had been saved");
    // The message's OK, then the dialog's Cancel.
    QVERIFY(x.pressKey(kReturnKeySym));
    QTest::qWait(1000);
    QVERIFY(x.pressKey(kEscapeKeySym));
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
    QVERIFY(QFileInfo(userSettingsFolder()).isFile());
    QVERIFY(!QFile::exists(saver->folder() + "/Pavona.ini"));
    QVERIFY(QFile::remove(userSettingsFolder()));
}

// Whether the saver, started with "/s", shows the red picture of its folder; ends it by a key.
bool TestWindows::showsRedPages(SaverProcess &_saver)
{
    _saver.start({"/s"});
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() &&
           PictureFixtures::countPixelsNear(x.grabScreen(), Qt::red) <= 5000)
        QTest::qWait(500);
    const bool bRed = !deadline.hasExpired();
    x.focus(x.topLevelOf(_saver.pid()));
    x.pressKey(kKeysymA);
    return _saver.waitForExit(kExitTimeoutMs) &&
           WineSession::endedWell(_saver.exitStatus(), _saver.exitCode()) && bRed;
}

void TestWindows::handWrittenFolder_data()
{
    // The folder of the red picture below the saver's folder; the value of "FilePath" as it
    // stands in the file, "DIR" for the saver's folder as Windows names it (Z:\tmp\...) with
    // the separator given; and whether every backslash is then doubled, as QSettings writes.
    QTest::addColumn<QString>("sPictures");
    QTest::addColumn<QByteArray>("sValue");
    QTest::addColumn<char>("iSeparator");
    QTest::addColumn<bool>("bEscaped");
    // Backslashes written by hand that QSettings reads as escapes, a tab and a new line among
    // them, and one (\U) that it never writes.
    QTest::newRow("drive path with \\t, \\U and \\n")
        << "Urlaub/neu/pics" << QByteArray("DIR\\Urlaub\\neu\\pics") << '\\' << false;
    // Every backslash could be QSettings' (\t, \n, \b): the folder that exists decides.
    QTest::newRow("only \\t, \\n and \\b")
        << "neu/bilder" << QByteArray("DIR\\neu\\bilder") << '\\' << false;
    QTest::newRow("UNC path") << "pics" << QByteArray("\\\\pavona-test\\share\\pics") << '\\'
                              << false;
    QTest::newRow("the dialog's own form") << "pics" << QByteArray("DIR\\pics") << '\\' << true;
    QTest::newRow("forward slashes") << "pics" << QByteArray("DIR/pics") << '/' << false;
}

void TestWindows::handWrittenFolder()
{
    QFETCH(QString, sPictures);
    QFETCH(QByteArray, sValue);
    QFETCH(char, iSeparator);
    QFETCH(bool, bEscaped);
    QScopedPointer<SaverProcess> saver(newSaver());
    const QString sFolder = saver->folder() + "/" + sPictures;
    QImage red(300, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(QDir().mkpath(sFolder) && red.save(sFolder + "/red.jpg", "JPEG", 95));
    QVERIFY(wine.share("pavona-test", "share", saver->folder()));
    const QByteArray sDir =
        WineSession::windowsPath(saver->folder()).toUtf8().replace('\\', iSeparator);
    sValue.replace("DIR", sDir);
    if (bEscaped)
        sValue.replace("\\", "\\\\");
    const QByteArray sLine = "FilePath=" + sValue;
    QVERIFY(PictureFixtures::writeBytes(saver->folder() + "/Pavona.ini",
                                        "[General]\r\n" + sLine + "\r\n"));
    QVERIFY2(showsRedPages(*saver), sLine.constData());
}

void TestWindows::formats_data()
{
    // The one file in the folder, its content, whether every format is asked for, and how the
    // pages show it, whole on a white page: how the halves of the picture stand and the
    // picture's width over its height, 0 for none. Qt reads ".tif" and ".webp" itself, with
    // the plugins built in; ".wtif", which the test adds to the name endings of Wine's TIFF
    // decoder, only the system's decoders read, through WIC. The TIFF stands on its side with
    // a tag that turns it upright: 40 x 120.
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bAllFormats");
    QTest::addColumn<Halves>("halves");
    QTest::addColumn<double>("dAspect");
    const QByteArray tiff = halvesPicture("tiff", QImageIOHandler::TransformationRotate90);
    const QByteArray webp = halvesPicture("webp", QImageIOHandler::TransformationNone);
    QTest::newRow("TIFF through WIC, turned by its tag")
        << "turned.wtif" << tiff << true << Halves::Beside << 1.0 / 3;
    QTest::newRow("TIFF through WIC, without every format")
        << "turned.wtif" << tiff << false << Halves::Numbered << 0.0;
    // Qt's writer puts the directory last, which is cut off.
    QTest::newRow("damaged TIFF through WIC")
        << "damaged.wtif" << tiff.left(tiff.size() * 2 / 3) << true << Halves::Numbered << 0.0;
    QTest::newRow("TIFF built in, turned by its tag")
        << "turned.tif" << tiff << true << Halves::Beside << 1.0 / 3;
    QTest::newRow("TIFF built in, without every format")
        << "turned.tif" << tiff << false << Halves::Numbered << 0.0;
    QTest::newRow("TGA, which only WIC reads")
        << "picture.tga" << halvesTga() << true << Halves::Above << 3.0;
    QTest::newRow("TGA, without every format")
        << "picture.tga" << halvesTga() << false << Halves::Numbered << 0.0;
    QTest::newRow("WebP built in") << "picture.webp" << webp << true << Halves::Above << 3.0;
    QTest::newRow("WebP built in, without every format")
        << "picture.webp" << webp << false << Halves::Numbered << 0.0;
}

void TestWindows::formats()
{
    QFETCH(QString, sName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bAllFormats);
    QFETCH(Halves, halves);
    QFETCH(double, dAspect);
    QVERIFY2(!bytes.isEmpty(), "this machine's Qt cannot write the picture");
    // The test's own switch: Wine's TIFF decoder also claims ".wtif" while the case runs.
    // Pavona reads the decoders' registration and never writes it, so this can be nothing
    // that a user sets.
    const QString sExtensions = wine.registryValue(kWicTiffDecoder, "FileExtensions");
    QVERIFY(!sExtensions.isEmpty());
    const auto restore =
        qScopeGuard([&] { wine.setRegistryValue(kWicTiffDecoder, "FileExtensions", sExtensions); });
    QVERIFY(wine.setRegistryValue(kWicTiffDecoder, "FileExtensions",
                                  QStringList{sExtensions, ".wtif"}.join(';')));

    QScopedPointer<SaverProcess> saver(newSaver());
    const QString sPictures = saver->folder() + "/pictures";
    QVERIFY(QDir().mkpath(sPictures));
    QVERIFY(PictureFixtures::writeBytes(sPictures + "/" + sName, bytes));
    {
        QSettings settings(saver->folder() + "/Pavona.ini", QSettings::IniFormat);
        settings.setValue("FilePath", WineSession::windowsPath(sPictures));
        settings.setValue("AllFormats", bAllFormats);
        settings.setValue("Fit", "whole");
    }
    const auto isExpected = [&](const Shown &_shown) {
        return _shown.halves == halves && qAbs(_shown.dAspect - dAspect) <= 0.2 * dAspect;
    };
    saver->start({"/s"});
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(isExpected(shownOn(screen = x.grabScreen())), kStartTimeoutMs);
    Screenshot::save(screen,
                     "windows-formats-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    // Pages without a picture stay so past the next turn, by when a picture would have come.
    if (halves == Halves::Numbered) {
        QTest::qWait(6000);
        QVERIFY(isExpected(shownOn(x.grabScreen())));
    }
    x.focus(x.topLevelOf(saver->pid()));
    x.pressKey(kKeysymA);
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
}

bool TestWindows::sayWhatRuns(const bool &_bOn) const
{
    bool bDone = true;
    for (const auto &variable : kLogging)
        bDone = (_bOn ? wine.setRegistryValue(kUserEnvironment, variable.first, variable.second)
                      : wine.removeRegistryValue(kUserEnvironment, variable.first)) &&
                bDone;
    return bDone;
}

// Pictures come from the saver's workers under Windows too: a worker runs while the pages show
// the folder's picture, the saver never decodes them itself, a folder worker lists the
// folder, and no worker outlives the saver.
void TestWindows::pictureWorkers()
{
    const auto logging = qScopeGuard([this] { sayWhatRuns(false); });
    QVERIFY(sayWhatRuns(true));
    QScopedPointer<SaverProcess> saver(newSaver());
    QVERIFY(prepareFolder(*saver));
    saver->start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(PictureFixtures::countPixelsNear(x.grabScreen(), Qt::red) > 5000,
                             kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(saver->standardError().contains("a picture worker runs"),
                             kStartTimeoutMs);
    QVERIFY2(!saver->standardError().contains("own process"), saver->standardError());
    // A worker is the saver's copy started again, with the worker's option; so is the one
    // that lists the folder.
    const QByteArray sCopy = QFileInfo(saver->folder()).fileName().toUtf8();
    const QByteArrayList listWorker{sCopy, PictureWorker::kOption};
    const QByteArrayList listFolderWorker{sCopy, FolderWorker::kOption};
    QVERIFY(anyProcessWith(listWorker));
    QVERIFY(anyProcessWith(listFolderWorker));
    x.focus(x.topLevelOf(saver->pid()));
    x.pressKey(kKeysymA);
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
    QTRY_VERIFY_WITH_TIMEOUT(!anyProcessWith(listWorker), kExitTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!anyProcessWith(listFolderWorker), kExitTimeoutMs);
}

// A worker's answers reach the saver byte for byte, one after another: the pixels hold the
// bytes that a text mode would turn or stop at (line feed, carriage return, Ctrl-Z), and the
// worker is asked for the picture three times.
void TestWindows::workerAnswersUnchanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x0a, 0x0d, 0x0a));
    for (int y = 0; y < picture.height() / 2; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(picture.scanLine(y)), picture.width(),
                    qRgb(0x1a, 0x0a, 0x0d));
    const QString sPath = dir.filePath("bytes.png");
    QVERIFY(picture.save(sPath));
    const PictureFile local(sPath);
    const PictureWorker::Request request{
        PictureFile(WineSession::windowsPath(sPath), local.size(), local.modified()),
        picture.size(), SaverSettings::Fit::Stretch, QSizeF()};
    QProcess worker;
    worker.setProcessEnvironment(wine.environment());
    worker.start(PAVONA_WINE, QStringList{PAVONA_WINDOWS_SAVER} + PictureWorker::arguments());
    // A busy machine may take longer than one poll to start Wine: only an ended worker ends
    // the wait.
    QVERIFY2(worker.waitForStarted(kStartTimeoutMs), qPrintable(worker.errorString()));
    const auto read = [&worker](const qint64 &_iBytes) {
        QByteArray sRead;
        QElapsedTimer timer;
        timer.start();
        while (sRead.size() < _iBytes && timer.elapsed() < kStartTimeoutMs) {
            if (worker.bytesAvailable() == 0 && !worker.waitForReadyRead(100) &&
                worker.state() == QProcess::NotRunning)
                break;
            sRead += worker.read(_iBytes - sRead.size());
        }
        return sRead;
    };
    const QByteArray sGreeting = read(qint64(std::strlen(PictureWorker::kGreeting)));
    QVERIFY2(sGreeting == PictureWorker::kGreeting,
             qPrintable("greeting \"" + sGreeting +
                        "\", standard error: " + worker.readAllStandardError()));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(worker.write(PictureWorker::encode(request)) > 0);
        QSize size;
        QCOMPARE(PictureWorker::parseHeader(read(PictureWorker::kAnswerHeaderBytes), size),
                 PictureWorker::Status::Picture);
        QCOMPARE(size, picture.size());
        const QByteArray sRows = read(PictureWorker::rowBytes(size));
        QCOMPARE(sRows, QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                   int(PictureWorker::rowBytes(size))));
    }
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(worker.exitStatus(), worker.exitCode()));
}

// A folder that stops answering holds up neither the saver's windows nor its end under
// Windows either: Wine's view of a FUSE mount that no longer answers, which holds the folder
// worker inside the kernel while the saver ends.
void TestWindows::endsWhileFolderStalls()
{
    QTemporaryDir source;
    QVERIFY(source.isValid());
    QImage red(300, 450, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(source.filePath("red.jpg"), "JPEG", 95));
    // Made before the mount, so that it goes after the mount has let its requests go.
    QScopedPointer<SaverProcess> saver(newSaver());
    StallingMount mount(source.path());
    if (!mount.isMounted())
        QSKIP(qPrintable("FUSE is not usable here, so no mount can be made to stall: " +
                         mount.error()));
    {
        QSettings settings(saver->folder() + "/Pavona.ini", QSettings::IniFormat);
        settings.setValue("FilePath", WineSession::windowsPath(mount.path()));
    }
    saver->start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(PictureFixtures::countPixelsNear(x.grabScreen(), Qt::red) > 5000,
                             kStartTimeoutMs);
    // Wine's server closes the files of every Wine process as the Windows kernel does: held
    // there, a close of the picture in a worker would stop every Windows program, the saver
    // too, which no share does to a Windows machine.
    const QString sServer = wine.serverProgram();
    QVERIFY(!sServer.isEmpty());
    mount.spare(sServer);
    mount.setStalled(true);
    // Long enough for the saver to look at its folder again and to come to a turn.
    QTest::qWait(6000);
    x.focus(x.topLevelOf(saver->pid()));
    x.pressKey(kKeysymA);
    QVERIFY2(saver->waitForExit(kExitTimeoutMs), saver->standardError().constData());
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
    mount.setStalled(false);
}

void TestWindows::directFrames_data()
{
    QTest::addColumn<bool>("bPreview");
    QTest::newRow("/s") << false;
    QTest::newRow("/p") << true;
}

// Under WGL too the frames of a flip go straight to the saver's window, full screen and as
// the host's preview, and full screen the book still shows after they did. Qt's logging
// rules make the saver say which way its frames go.
void TestWindows::directFrames()
{
    QFETCH(bool, bPreview);
    const auto logging = qScopeGuard([this] { sayWhatRuns(false); });
    QVERIFY(sayWhatRuns(true));
    QScopedPointer<SaverProcess> saver(newSaver());
    QVERIFY(prepareFolder(*saver));
    QProcess host;
    QByteArray sSaid;
    const auto said = [&] {
        sSaid += bPreview ? host.readAllStandardError() : QByteArray();
        return bPreview ? sSaid : saver->standardError();
    };
    if (bPreview) {
        QCOMPARE(startPreview(host, *saver).size(), kHostClient.size());
    } else {
        saver->start({"/s"});
    }
    // The first flip begins after the first 100 frames.
    QTRY_VERIFY_WITH_TIMEOUT(said().contains("frames go straight to the window"), kStartTimeoutMs);
    QVERIFY2(!said().contains("Qt's composition"), said().constData());
    if (bPreview) {
        host.write("destroy\n");
        QCOMPARE(ask(host, "wait 30000", kExitTimeoutMs + 10000), QByteArray("exit 0"));
        host.closeWriteChannel();
        QVERIFY(host.waitForFinished(kExitTimeoutMs));
        return;
    }
    const QImage screen = x.grabScreen();
    Screenshot::save(screen, "windows-direct-frames");
    QVERIFY(PictureFixtures::countPixelsNear(screen, Qt::red) > 5000);
    QCOMPARE(screen.pixel(2, 2), qRgb(0, 0, 0));
    x.focus(x.topLevelOf(saver->pid()));
    x.pressKey(kKeysymA);
    QVERIFY(saver->waitForExit(kExitTimeoutMs));
    QVERIFY(WineSession::endedWell(saver->exitStatus(), saver->exitCode()));
}

QTEST_GUILESS_MAIN(TestWindows)
#include "tst_windows.moc"
