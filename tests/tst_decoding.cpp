#include "BookProbe.h"
#include "FolderPages.h"
#include "HelperProcesses.h"
#include "SaverProcess.h"
#include "Screenshot.h"
#include "XHarness.h"

#include "book/pictures/PictureDecoders.h"
#include "book/pictures/PicturePrefetcher.h"
#include "book/pictures/PictureWorker.h"
#include "settings/model/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

namespace
{

const QByteArray kSaverState = "_PAVONA_SCREENSAVER_RUNNING";
constexpr uint32_t kKeysymA = 0x61;
constexpr int kWindowTimeout = 15000;
// Photos arrive within a few turns; a loaded machine takes its time.
constexpr int kArrivalTimeout = 60000;
// A short budget, so that a decode that never ends is given up soon.
constexpr std::chrono::milliseconds kTestBudget(3000);
// Far more than the budget and the kill that follows it.
constexpr int kGivenUpTimeout = 20000;
// The saver ends within 0.5 s of a key or a signal whatever its decoders do; the margin is
// for a loaded machine, below the 2 s that waiting for a decode would take.
constexpr int kEndMs = 1500;
// A worker goes with its saver at once; the kernel may take a moment to reap it.
constexpr int kWorkerGoneMs = 2000;

QString picturePath(const QString &_sFolder, const QString &_sName)
{
    return QDir(_sFolder).filePath(_sName);
}

// A file of the test decoder (tests/decoderplugin) that does _sAction, then gives _color.
void writeTestPicture(const QString &_sPath, const QByteArray &_sAction, const QColor &_color)
{
    QFile file(_sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("pavona-test-decoder " + _sAction + " " + _color.name().toLatin1() + "\n");
}

// The processes started as picture workers by the process _iParent.
QList<qint64> workersOf(const qint64 &_iParent)
{
    return HelperProcesses::of(_iParent, PictureWorker::kOption);
}

// The CPU time of process _iPid in clock ticks; -1 once it is gone.
qint64 cpuTicks(const qint64 &_iPid)
{
    QFile stat(QString("/proc/%1/stat").arg(_iPid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray sStat = stat.readAll();
    // The fields after the command name, which may hold spaces.
    const QList<QByteArray> listFields = sStat.mid(sStat.lastIndexOf(')') + 2).split(' ');
    return listFields.value(11).toLongLong() + listFields.value(12).toLongLong();
}

// Whether a worker of _iParent is busy on a core now.
bool hasBusyWorker(const qint64 &_iParent)
{
    for (const qint64 iWorker : workersOf(_iParent)) {
        const qint64 iBefore = cpuTicks(iWorker);
        QThread::msleep(300);
        if (cpuTicks(iWorker) > iBefore && iBefore >= 0)
            return true;
    }
    return false;
}

// Takes _request's result from _decoders once it has come; true from then on, as a check that
// is asked again must be.
bool taken(PictureDecoders &_decoders, const PictureWorker::Request &_request,
           PictureDecoders::Result &_result, bool &_bTaken)
{
    _bTaken = _bTaken || _decoders.take(_request, _result);
    return _bTaken;
}

QColor rightPage(const QImage &_screen)
{
    return _screen.pixelColor(BookProbe::pageSpot(_screen.size(), true));
}

// How the user or the system ends the saver (given by its process id).
using Ending = std::function<void(XHarness &, const qint64 &)>;

const Ending keyPress = [](XHarness &_x, const qint64 &) { _x.pressKey(kKeysymA); };

Ending signal(const int &_iSignal)
{
    return [_iSignal](XHarness &, const qint64 &_iPid) { ::kill(pid_t(_iPid), _iSignal); };
}

} // namespace

Q_DECLARE_METATYPE(Ending)

// Pictures whose decoders are slow, never end, crash or take all memory: each costs its own
// page at most, never the other pages, the saver, or its end.
class TestDecoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failingDecoders_data();
    void failingDecoders();
    void badPictureNotDecodedAgain();
    void unsizedFormats_data();
    void unsizedFormats();
    void workerCommandLine_data();
    void workerCommandLine();
    void notAWorker_data();
    void notAWorker();
    void saverAroundFailingDecoders_data();
    void saverAroundFailingDecoders();
};

void TestDecoding::initTestCase()
{
    // The workers, started from here or by the saver, find the test decoder.
    qputenv("QT_PLUGIN_PATH", PAVONA_TEST_PLUGINS);
}

void TestDecoding::failingDecoders_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("picture");
    // Whether the bad picture holds its worker for long.
    QTest::addColumn<bool>("holds");
    QTest::newRow("never ends, a core busy") << QByteArray("spin") << false << true;
    QTest::newRow("crashes") << QByteArray("crash") << false << false;
    QTest::newRow("takes all memory") << QByteArray("hog") << false << false;
    QTest::newRow("slow, within the budget") << QByteArray("sleep 1000") << true << true;
}

// A bad picture asked for first, then good ones: the good ones arrive while the bad one is
// still on its way, and the bad one gives no picture, its worker killed, its core free; the
// decoders go on after it.
void TestDecoding::failingDecoders()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, picture);
    QFETCH(bool, holds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QColor colorBad = FolderPages::paletteColor(0);
    writeTestPicture(dir.filePath("bad.pvt"), action, colorBad);
    FolderPages::makeEntries(dir.path(), {"a.png", "b.png"}, 1);
    const QSize sizePage(500, 750);
    const auto request = [&](const QString &_sName) {
        return PictureWorker::Request{PictureFile(dir.filePath(_sName)), sizePage,
                                      SaverSettings::Fit::Stretch};
    };
    PictureDecoders decoders([] {}, PAVONA_EXECUTABLE, kTestBudget);
    std::map<QString, PictureDecoders::Result> mapResults;
    // Asked for in passes, as the prefetcher asks, until all have come.
    const auto askAll = [&](const QStringList &_listNames) {
        decoders.beginPass();
        for (const QString &sName : _listNames) {
            PictureDecoders::Result result;
            if (!mapResults.count(sName) && decoders.take(request(sName), result))
                mapResults[sName] = result;
        }
        decoders.endPass();
        return mapResults.size() == size_t(_listNames.size());
    };
    const QStringList listNames{"bad.pvt", "a.png", "b.png"};
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(askAll({"bad.pvt", "a.png"}) || mapResults.count("a.png"),
                             kGivenUpTimeout);
    if (holds)
        QVERIFY2(!mapResults.count("bad.pvt"), "a good picture waited for a bad one");
    QTRY_VERIFY_WITH_TIMEOUT(askAll(listNames), kGivenUpTimeout);
    qInfo("bad picture answered after %lld ms", timer.elapsed());
    QCOMPARE(!mapResults["bad.pvt"].picture.isNull(), picture);
    if (picture)
        QCOMPARE(mapResults["bad.pvt"].picture.pixelColor(10, 10), colorBad);
    for (const int i : {1, 2})
        QCOMPARE(mapResults[listNames.at(i)].picture.pixelColor(10, 10),
                 FolderPages::paletteColor(i));
    // No worker is left busy with the bad picture.
    QTRY_VERIFY_WITH_TIMEOUT(!hasBusyWorker(QCoreApplication::applicationPid()), kWorkerGoneMs);
}

// The prefetcher gives up a picture that never ends once: while its file is unchanged, later
// looks at its page and later pages that show it take no worker again; once the file changes,
// it is decoded again and its page shows it.
void TestDecoding::badPictureNotDecodedAgain()
{
    // The folder is listed in this process, whose plugins were found before initTestCase.
    QCoreApplication::addLibraryPath(PAVONA_TEST_PLUGINS);
    const auto forget =
        qScopeGuard([] { QCoreApplication::removeLibraryPath(PAVONA_TEST_PLUGINS); });
    QVERIFY(QImageReader::supportedImageFormats().contains("pvt"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // In name order, the even pages show a.png and the odd ones bad.pvt.
    FolderPages::makeEntries(dir.path(), {"a.png"}, 0);
    const QString sBad = dir.filePath("bad.pvt");
    writeTestPicture(sBad, "spin", Qt::white);
    SaverSettings settings;
    settings.sFilePath = dir.path();
    settings.bAllFormats = true;
    const PicturePrefetcher::Source source{settings, QSize(500, 750)};
    // The prefetcher's budget is the decoders' own.
    const int iBudgetMs = int(PictureDecoders::kBudget.count());
    const qint64 iSelf = QCoreApplication::applicationPid();
    PicturePrefetcher prefetcher(PAVONA_EXECUTABLE);
    int iPage = 0;
    const auto pageOf = [&](const int &_iPage, QImage &_picture) {
        return prefetcher.page(source, _iPage, _picture);
    };
    const auto isNumbered = [&](const int &_iPage) {
        QImage picture;
        return pageOf(_iPage, picture) == PicturePrefetcher::Page::Numbered;
    };
    // The look asked for is over and the good page has come, so that a worker busy then is one
    // that has taken bad.pvt up again.
    const auto looked = [&] {
        QImage picture;
        return prefetcher.isIdle() && pageOf(iPage, picture) == PicturePrefetcher::Page::Picture;
    };
    prefetcher.request(source, {iPage, iPage + 1});
    QTRY_VERIFY_WITH_TIMEOUT(hasBusyWorker(iSelf), kWindowTimeout);
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(looked() && isNumbered(iPage + 1), iBudgetMs + kGivenUpTimeout);
    qInfo("bad picture given up after %lld ms busy", timer.elapsed());
    QImage picture;
    QVERIFY(pageOf(iPage, picture) == PicturePrefetcher::Page::Picture);
    QCOMPARE(picture.pixelColor(10, 10), FolderPages::paletteColor(0));
    QTRY_VERIFY_WITH_TIMEOUT(!hasBusyWorker(iSelf), kWorkerGoneMs);

    // Two looks and more than the budget: a retry held back as long as a decode falls in it.
    int iLooks = 0;
    timer.restart();
    while (iLooks < 2 || timer.elapsed() <= iBudgetMs + 2000) {
        // A look at the same pages, then a turn to the next ones, which show the same files.
        if (iLooks % 2 == 0) {
            prefetcher.refresh();
        } else {
            iPage += 2;
            prefetcher.request(source, {iPage, iPage + 1});
        }
        QTRY_VERIFY_WITH_TIMEOUT(looked(), kArrivalTimeout);
        ++iLooks;
        QVERIFY2(!hasBusyWorker(iSelf),
                 qPrintable(QString("bad.pvt decoded again at look %1, page %2, after %3 ms")
                                .arg(iLooks)
                                .arg(iPage + 1)
                                .arg(timer.elapsed())));
        QVERIFY2(isNumbered(iPage + 1), qPrintable(QString("page %1 waits").arg(iPage + 1)));
    }
    qInfo("%d looks in %lld ms took no worker", iLooks, timer.elapsed());

    // Another size, another time: the file is not the one given up.
    const QColor colorGood = FolderPages::paletteColor(3);
    writeTestPicture(sBad, "sleep 0", colorGood);
    const auto shown = [&] {
        prefetcher.refresh();
        return pageOf(iPage + 1, picture) == PicturePrefetcher::Page::Picture;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), kArrivalTimeout);
    QCOMPARE(picture.pixelColor(10, 10), colorGood);
}

void TestDecoding::unsizedFormats_data()
{
    QTest::addColumn<QByteArray>("format");
    for (const QByteArray &sFormat : {"pcx", "ras", "rgb", "tga", "hdr", "exr"})
        QTest::newRow(sFormat.constData()) << sFormat;
}

// Formats whose readers tell no size without decoding are shown, decoded by a worker under
// its memory bound, and only there.
void TestDecoding::unsizedFormats()
{
    QFETCH(QByteArray, format);
    qunsetenv("QT_PLUGIN_PATH");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sPath = dir.filePath("picture." + QString::fromLatin1(format));
    QImage written(800, 600, QImage::Format_RGB32);
    written.fill(FolderPages::paletteColor(3));
    QImageWriter writer(sPath, format);
    if (!writer.write(written))
        QSKIP("no plugin here writes this format");
    if (QImageReader(sPath).size().isValid())
        QSKIP("this format's reader tells its size");
    const PicturePrefetcher::Source source{SaverSettings(), QSize(500, 750)};
    QVERIFY(PicturePrefetcher::decode(sPath, source).isNull());
    PictureDecoders decoders([] {}, PAVONA_EXECUTABLE);
    const PictureWorker::Request request{PictureFile(sPath), source.sizePage,
                                         SaverSettings::Fit::Stretch};
    PictureDecoders::Result result;
    bool bTaken = false;
    QTRY_VERIFY_WITH_TIMEOUT(taken(decoders, request, result, bTaken), kGivenUpTimeout);
    QCOMPARE(result.picture.size(), QSize(500, 375));
    QVERIFY(FolderPages::isNear(result.picture.pixelColor(250, 180), FolderPages::paletteColor(3)));
    qputenv("QT_PLUGIN_PATH", PAVONA_TEST_PLUGINS);
}

void TestDecoding::workerCommandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("greets");
    const QString sOption = PictureWorker::kOption;
    QTest::newRow("its parent's id")
        << sOption + QString::number(QCoreApplication::applicationPid()) << true;
    QTest::newRow("another process's id") << sOption + "1" << false;
    QTest::newRow("no id") << sOption << false;
}

// The saver becomes a worker only when its parent starts it as one, and then ends when its
// requests end.
void TestDecoding::workerCommandLine()
{
    QFETCH(QString, argument);
    QFETCH(bool, greets);
    QProcess worker;
    worker.start(PAVONA_EXECUTABLE, {argument});
    QVERIFY(worker.waitForStarted());
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(kGivenUpTimeout));
    QCOMPARE(worker.readAllStandardOutput(),
             greets ? QByteArray(PictureWorker::kGreeting) : QByteArray());
    QCOMPARE(worker.exitCode(), greets ? 0 : 1);
}

// A program that is not the saver (this test's own), or that does not answer as a worker,
// has the pictures decoded in its own process.
void TestDecoding::notAWorker_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("another program") << QCoreApplication::applicationFilePath();
    QTest::newRow("named as the saver, no worker") << QString();
}

void TestDecoding::notAWorker()
{
    QFETCH(QString, program);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FolderPages::makeEntries(dir.path(), {"a.png"}, 2);
    if (program.isEmpty()) {
        // A program that ends at once, without a word.
        program = dir.filePath("Pavona.scr");
        QVERIFY(QFile::copy("/bin/true", program));
    }
    PictureDecoders decoders([] {}, program);
    const PictureWorker::Request request{PictureFile(dir.filePath("a.png")), QSize(500, 750),
                                         SaverSettings::Fit::Stretch};
    PictureDecoders::Result result;
    bool bTaken = false;
    QTRY_VERIFY_WITH_TIMEOUT(taken(decoders, request, result, bTaken), kGivenUpTimeout);
    QCOMPARE(result.picture.pixelColor(10, 10), FolderPages::paletteColor(2));
}

void TestDecoding::saverAroundFailingDecoders_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("never ends, key") << QByteArray("spin") << keyPress;
    QTest::newRow("never ends, SIGTERM") << QByteArray("spin") << signal(SIGTERM);
    QTest::newRow("crashes, key") << QByteArray("crash") << keyPress;
    QTest::newRow("takes all memory, SIGTERM") << QByteArray("hog") << signal(SIGTERM);
}

// The full-screen saver on a folder where every other picture's decoder fails: the pages of
// the good pictures show them on time, the saver lives, and it ends within a moment of the
// key or signal, a decoder busy or not, its workers with it.
void TestDecoding::saverAroundFailingDecoders()
{
    QFETCH(QByteArray, action);
    QFETCH(Ending, ending);
    XHarness x;
    SaverProcess saver;
    saver.setVariable("QT_PLUGIN_PATH", PAVONA_TEST_PLUGINS);
    const QString sFolder = saver.folder() + "/pictures";
    QVERIFY(QDir().mkpath(sFolder));
    // Pages 0, 2, 4, ... good, 1, 3, 5, ... bad, in name order.
    QStringList listGood;
    for (int i = 0; i < 6; ++i) {
        listGood << QString("p%1a.png").arg(i);
        writeTestPicture(picturePath(sFolder, QString("p%1b.pvt").arg(i)), action, Qt::white);
    }
    FolderPages::makeEntries(sFolder, listGood);
    SaverSettings settings;
    settings.sFilePath = sFolder;
    settings.bAllFormats = true;
    QVERIFY(SettingsFile::write(saver.folder() + "/Pavona.ini", SaverSettings(), settings));
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    // Pages 2 and 4 lie behind bad pictures 1 and 3: their photos come on time all the same.
    for (const int iGood : {0, 1, 2}) {
        QTRY_VERIFY2_WITH_TIMEOUT(
            FolderPages::isNear(rightPage(x.grabScreen()), FolderPages::paletteColor(iGood)),
            qPrintable(QString("page %1 shows ").arg(2 * iGood) +
                       FolderPages::describe(rightPage(x.grabScreen()))),
            kArrivalTimeout);
        QVERIFY(saver.isRunning());
    }
    Screenshot::save(x.grabScreen(), "decoding-" + QString(action).replace(' ', '-'));
    if (action == "spin")
        QTRY_VERIFY_WITH_TIMEOUT(hasBusyWorker(saver.pid()), kWindowTimeout);
    const qint64 iPid = saver.pid();
    QElapsedTimer timer;
    timer.start();
    ending(x, iPid);
    QVERIFY2(saver.waitForExit(kEndMs),
             qPrintable(QString("still running after %1 ms").arg(timer.elapsed())));
    qInfo("saver ended %lld ms after the key or signal", timer.elapsed());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(!x.rootHasProperty(kSaverState));
    QTRY_VERIFY_WITH_TIMEOUT(workersOf(iPid).isEmpty(), kWorkerGoneMs);
}

QTEST_MAIN(TestDecoding)
#include "tst_decoding.moc"
