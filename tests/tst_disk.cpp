#include "BookProbe.h"
#include "FolderPages.h"
#include "FolderSetting.h"
#include "HelperProcesses.h"
#include "SaverProcess.h"
#include "Screenshot.h"
#include "StallingMount.h"
#include "XHarness.h"

#include "book/QtBook.h"
#include "book/pictures/FolderWorker.h"
#include "platform/RegularFile.h"
#include "settings/model/SettingsFile.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace
{

const QByteArray kSaverState = "_PAVONA_SCREENSAVER_RUNNING";
constexpr uint32_t kKeysymA = 0x61;
constexpr int kWindowTimeout = 15000;
// The saver ends within 0.2 s of a key or a signal; the margin is for a loaded machine.
constexpr int kEndMs = 3000;
// Frames of the book, counted as its timer ticks; a turn every 100.
constexpr int kFramesPerTurn = 100;

// What a mount does from some moment on.
using MountState = std::function<void(StallingMount &)>;

const MountState stalled = [](StallingMount &_mount) { _mount.setStalled(true); };
const MountState slow = [](StallingMount &_mount) { _mount.setDelay(10); };

// How the user or the system ends the saver (given by its process id).
using Ending = std::function<void(XHarness &, const qint64 &)>;

const Ending keyPress = [](XHarness &_x, const qint64 &) { _x.pressKey(kKeysymA); };

Ending signal(const int &_iSignal)
{
    return [_iSignal](XHarness &, const qint64 &_iPid) { ::kill(pid_t(_iPid), _iSignal); };
}

// The colour of the resting right-hand page, away from its number.
QColor rightPage(const QImage &_screen)
{
    return _screen.pixelColor(BookProbe::pageSpot(_screen.size(), true));
}

QString describePage(const QImage &_screen)
{
    return FolderPages::describe(rightPage(_screen));
}

// Writes to the FIFO _sFifo without end once a reader opens it; killed with _writer.
void startWriter(QProcess &_writer, const QString &_sFifo)
{
    _writer.start("/bin/sh", {"-c", "exec cat /dev/zero > \"$1\"", "sh", _sFifo});
    QVERIFY(_writer.waitForStarted());
    // Until it waits in the open for a reader, the shell asleep before it becomes cat: a
    // reader that came earlier would go unseen.
    const auto waiting = [&_writer] {
        QFile stat(QString("/proc/%1/stat").arg(_writer.processId()));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(" (sh) S ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), kWindowTimeout);
}

// Makes an entry in the folder given and answers the path to open.
using Entry = std::function<QString(const QString &)>;

} // namespace

Q_DECLARE_METATYPE(MountState)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Ending)

// The saver on file systems that stop answering or answer slowly, and on names that lead to
// no file: it shows, turns and ends on time whatever the disk does.
class TestDisk : public QObject
{
    Q_OBJECT

private slots:
    void endsWhileFolderStalls_data();
    void endsWhileFolderStalls();
    void turnsWhileFolderStalls_data();
    void turnsWhileFolderStalls();
    void linkToFifo_data();
    void linkToFifo();
    void regularFileOnly_data();
    void regularFileOnly();
};

void TestDisk::endsWhileFolderStalls_data()
{
    QTest::addColumn<MountState>("state");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("key, mount stopped answering") << stalled << keyPress;
    QTest::newRow("SIGTERM, mount stopped answering") << stalled << signal(SIGTERM);
    QTest::newRow("SIGINT, mount stopped answering") << stalled << signal(SIGINT);
    QTest::newRow("SIGHUP, mount stopped answering") << stalled << signal(SIGHUP);
    QTest::newRow("key, mount answering after 10 s") << slow << keyPress;
    QTest::newRow("SIGTERM, mount answering after 10 s") << slow << signal(SIGTERM);
}

// The full-screen saver on a folder whose mount stops answering: its window goes within a
// moment of the key or signal, and the process ends while the mount still does not answer.
// Its folder worker, which the kernel holds in a request that the FUSE server has taken,
// ends once the mount lets it go.
void TestDisk::endsWhileFolderStalls()
{
    QFETCH(MountState, state);
    QFETCH(Ending, ending);
    QTemporaryDir source;
    QVERIFY(source.isValid());
    FolderPages::makeEntries(source.path(), {"a.png", "b.png", "c.png", "d.png"});
    XHarness x;
    // Made before the mount, so that it goes after the mount has let its requests go.
    SaverProcess saver;
    StallingMount mount(source.path());
    if (!mount.isMounted())
        QSKIP(qPrintable("FUSE is not usable here, so no mount can be made to stall: " +
                         mount.error()));
    QVERIFY(FolderSetting::write(saver.folder() + "/Pavona.ini", mount.path()));
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    QTRY_VERIFY2_WITH_TIMEOUT(
        FolderPages::isNear(rightPage(x.grabScreen()), FolderPages::paletteColor(0)),
        qPrintable(describePage(x.grabScreen())), kWindowTimeout);

    state(mount);
    // Long enough for the saver to look at its folder many times over and to come to a turn:
    // 100 ticks of 40 ms.
    QTest::qWait(5000);
    QVERIFY(saver.isRunning());
    QElapsedTimer timer;
    timer.start();
    ending(x, saver.pid());
    QTRY_VERIFY_WITH_TIMEOUT(!x.topLevelOf(saver.pid()) && !x.rootHasProperty(kSaverState), kEndMs);
    qInfo("window gone %lld ms after the key or signal", timer.elapsed());
    const qint64 iPid = saver.pid();
    QVERIFY2(saver.waitForExit(kEndMs), saver.standardError().constData());
    qInfo("process ended %lld ms after the key or signal", timer.elapsed());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);

    mount.setStalled(false);
    QTRY_VERIFY_WITH_TIMEOUT(HelperProcesses::of(iPid, FolderWorker::kOption).isEmpty(),
                             kWindowTimeout);
}

void TestDisk::turnsWhileFolderStalls_data()
{
    QTest::addColumn<MountState>("state");
    QTest::newRow("mount stopped answering") << stalled;
    QTest::newRow("mount answering after 10 s") << slow;
}

// A book on its own timer keeps counting and turning while its folder does not answer; the
// pages whose pictures did not come show their numbers, and their pictures once they come.
void TestDisk::turnsWhileFolderStalls()
{
    QFETCH(MountState, state);
    QTemporaryDir source;
    QVERIFY(source.isValid());
    FolderPages::makeEntries(source.path(), {"a.png", "b.png", "c.png", "d.png", "e.png"});
    StallingMount mount(source.path());
    if (!mount.isMounted())
        QSKIP(qPrintable("FUSE is not usable here, so no mount can be made to stall: " +
                         mount.error()));
    QtBook book;
    // The book turns on every hundredth frame of its own.
    const int iFirstTurn = kFramesPerTurn;
    book.setFilePath(mount.path());
    book.resize(400, 400);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    const auto grab = [&book] { return book.grabFramebuffer(); };
    QTRY_VERIFY_WITH_TIMEOUT(FolderPages::isNear(rightPage(grab()), FolderPages::paletteColor(0)),
                             kWindowTimeout);
    // Past the first turn, which shows pages 1 and 2, and the reading of pages 3 to 5.
    QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= iFirstTurn + 50, 30000);
    QVERIFY(FolderPages::isNear(rightPage(grab()), FolderPages::paletteColor(2)));

    state(mount);
    // The folder is looked at again on every tick, so its look waits on the mount from now
    // on. Two turns more come as the ticks come; 300 ticks of 40 ms are 12 s.
    QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= iFirstTurn + 2 * kFramesPerTurn + 50, 30000);
    const QImage stalledFrame = grab();
    Screenshot::save(stalledFrame,
                     "disk-stalled-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY2(FolderPages::isNear(rightPage(stalledFrame), Qt::white),
             qPrintable("a page without its picture shows " + describePage(stalledFrame)));

    mount.setStalled(false);
    mount.setDelay(0);
    // Page 6 on the right shows b once it has come.
    QTRY_VERIFY_WITH_TIMEOUT(FolderPages::isNear(rightPage(grab()), FolderPages::paletteColor(1)),
                             30000);
}

void TestDisk::linkToFifo_data()
{
    // The pictures beside the link z.png, and the colours of page 0 on the right, then of
    // pages 1 and 2 after the first turn.
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QColor>("page0");
    QTest::addColumn<QColor>("page1");
    QTest::addColumn<QColor>("page2");
    const QColor white(Qt::white);
    QTest::newRow("link to a FIFO as page 0") << QStringList{} << white << white << white;
    QTest::newRow("link to a FIFO after two pictures")
        << QStringList{"a.png", "b.png"} << FolderPages::paletteColor(0)
        << FolderPages::paletteColor(1) << FolderPages::paletteColor(0);
}

// A picture name that links to a FIFO is no picture: it is not listed, the saver shows and
// turns as if it were not there, the FIFO's writer goes on waiting for a reader, and the saver
// ends on a key.
void TestDisk::linkToFifo()
{
    QFETCH(QStringList, pictures);
    QFETCH(QColor, page0);
    QFETCH(QColor, page1);
    QFETCH(QColor, page2);
    XHarness x;
    SaverProcess saver;
    const QString sFolder = saver.folder() + "/pictures";
    FolderPages::makeEntries(sFolder, pictures);
    QCOMPARE(::mkfifo(QFile::encodeName(sFolder + "/fifo").constData(), 0600), 0);
    QVERIFY(QFile::link(sFolder + "/fifo", sFolder + "/z.png"));
    QProcess writer;
    startWriter(writer, sFolder + "/fifo");
    QVERIFY(FolderSetting::write(saver.folder() + "/Pavona.ini", sFolder));
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    QTRY_VERIFY2_WITH_TIMEOUT(FolderPages::isNear(rightPage(x.grabScreen()), page0),
                              qPrintable(describePage(x.grabScreen())), kWindowTimeout);
    const auto turned = [&] {
        const QImage screen = x.grabScreen();
        return FolderPages::isNear(screen.pixelColor(BookProbe::pageSpot(screen.size(), false)),
                                   page1) &&
               FolderPages::isNear(rightPage(screen), page2);
    };
    QTRY_VERIFY_WITH_TIMEOUT(turned(), kWindowTimeout);
    QVERIFY2(writer.state() == QProcess::Running,
             qPrintable(QString("the FIFO's writer ended, by signal %1").arg(writer.exitCode())));
    writer.kill();
    writer.waitForFinished();
    x.pressKey(kKeysymA);
    QVERIFY2(saver.waitForExit(kEndMs), saver.standardError().constData());
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(!x.rootHasProperty(kSaverState));
}

void TestDisk::regularFileOnly_data()
{
    // What the name leads to, made in the folder given; its path.
    QTest::addColumn<Entry>("entry");
    // Whether a writer waits on the FIFO that the name leads to.
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<bool>("opened");
    const Entry fifo = [](const QString &_sFolder) {
        ::mkfifo(QFile::encodeName(_sFolder + "/fifo").constData(), 0600);
        return _sFolder + "/fifo";
    };
    const Entry linkTo = [](const QString &_sFolder) {
        ::mkfifo(QFile::encodeName(_sFolder + "/fifo").constData(), 0600);
        QFile::link(_sFolder + "/fifo", _sFolder + "/a.png");
        return _sFolder + "/a.png";
    };
    QTest::newRow("a FIFO") << fifo << true << false;
    QTest::newRow("a link to a FIFO") << linkTo << true << false;
    QTest::newRow("a device") << Entry([](const QString &) { return QString("/dev/null"); })
                              << false << false;
    QTest::newRow("a folder") << Entry([](const QString &_sFolder) { return _sFolder; }) << false
                              << false;
    QTest::newRow("a picture") << Entry([](const QString &_sFolder) {
        FolderPages::makeEntries(_sFolder, {"b.png"});
        return _sFolder + "/b.png";
    }) << false << true;
}

// Only a regular file is opened: a FIFO's writer, waiting for a reader, is never woken, so it
// does not die of SIGPIPE when the reader goes at once.
void TestDisk::regularFileOnly()
{
    QFETCH(Entry, entry);
    QFETCH(bool, fifo);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sPath = entry(dir.path());
    QProcess writer;
    if (fifo)
        startWriter(writer, dir.filePath("fifo"));
    QFile file;
    QCOMPARE(RegularFile::open(sPath, file), opened);
    QCOMPARE(file.isOpen(), opened);
    if (!fifo)
        return;
    // A writer let in would have written at once and died with the reader gone.
    QVERIFY(!writer.waitForFinished(500));
    QCOMPARE(writer.state(), QProcess::Running);
    writer.kill();
    writer.waitForFinished();
}

QTEST_MAIN(TestDisk)
#include "tst_disk.moc"
