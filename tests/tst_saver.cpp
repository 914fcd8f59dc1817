#include "FolderSetting.h"
#include "PictureFixtures.h"
#include "RunsAlone.h"
#include "SaverProcess.h"
#include "XHarness.h"
#include "settings/model/SettingsFile.h"

#include "platform/SaverPlatform.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/x11/HostSizeFollower.h"

#include <QWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{

const QByteArray kSaverState = "_PAVONA_SCREENSAVER_RUNNING";
constexpr uint32_t kKeysymA = 0x61;
constexpr uint32_t kKeysymShiftL = 0xffe1;
constexpr int kWindowTimeout = 10000;

// Input as a user gives it.
using UserInput = std::function<void(XHarness &)>;

UserInput key(const uint32_t &_iKeysym)
{
    return [_iKeysym](XHarness &_x) { _x.pressKey(_iKeysym); };
}

UserInput button(const uint8_t &_iButton)
{
    return [_iButton](XHarness &_x) { _x.clickButton(_iButton); };
}

UserInput moves(const int &_iMoves)
{
    return [_iMoves](XHarness &_x) {
        // One at a time: Qt merges moves that queue up while a frame is drawn.
        for (int i = 0; i < _iMoves; ++i) {
            _x.movePointer(QPoint(200 + 13 * i, 150 + 7 * i));
            QTest::qWait(200);
        }
    };
}

// A key and a click, as a user gives them to a view that should not care.
void keyAndClick(XHarness &_x)
{
    key(kKeysymA)(_x);
    button(1)(_x);
}

// Something that happens to a preview (given) in its host window (given).
using HostEvent = std::function<void(XHarness &, xcb_window_t, xcb_window_t)>;

// The window a test hands to the saver as its host; XCB_WINDOW_NONE for none.
using HostMaker = std::function<xcb_window_t(XHarness &)>;

// How a daemon's start ends: the book full screen or in the host window, the settings dialog,
// or a message on standard error.
enum class Outcome { FullScreen, Host, Dialog, Error };

// Stands in for the placeholders of a daemon's command line or window variable: HOST and
// HOSTX (the host window in decimal and hexadecimal), GONE (a window that no longer exists)
// and FOLDER (a folder with a red picture). A null text stays null.
QString expand(QString _sText, const xcb_window_t &_host, const xcb_window_t &_gone,
               const QString &_sFolder)
{
    if (_sText.isNull())
        return _sText;
    _sText.replace("HOSTX", "0x" + QString::number(_host, 16));
    _sText.replace("HOST", QString::number(_host));
    _sText.replace("GONE", QString::number(_gone));
    return _sText.replace("FOLDER", _sFolder);
}

// The screen once it stays the same for a while.
QImage settledScreen(const XHarness &_x)
{
    QImage screen = _x.grabScreen();
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(300);
        const QImage next = _x.grabScreen();
        if (next == screen)
            break;
        screen = next;
    }
    return screen;
}

} // namespace

Q_DECLARE_METATYPE(UserInput)
Q_DECLARE_METATYPE(HostEvent)
Q_DECLARE_METATYPE(HostMaker)
Q_DECLARE_METATYPE(Outcome)

class TestSaver : public QObject
{
    Q_OBJECT

private slots:
    void modeSelection_data();
    void modeSelection();
    void fullScreenEnds_data();
    void fullScreenEnds();
    void previewLivesInHost_data();
    void previewLivesInHost();
    void previewWithoutHost_data();
    void previewWithoutHost();
    void embeddingIsChecked_data();
    void embeddingIsChecked();
    void daemonModes_data();
    void daemonModes();
    void signalsEndEveryMode_data();
    void signalsEndEveryMode();
    void noCatchUpAfterPause();
    void platformKeepsOneConnection();
    void signalFloodNeverBlocks();
    void hostSizeFollowerSharesConnection();
};

void TestSaver::modeSelection_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<bool>("bFullScreen");
    QTest::newRow("/s") << QStringList{"/s"} << true;
    QTest::newRow("/S") << QStringList{"/S"} << true;
    QTest::newRow("/s with more") << QStringList{"/s", "extra", "/p"} << true;
    for (const char *pArgument : {"s", "-s", "/c", "/c:1234", "/p:1234", "/sx", "/S "})
        QTest::newRow(pArgument) << QStringList{pArgument} << false;
    QTest::newRow("no argument") << QStringList{} << false;
}

void TestSaver::modeSelection()
{
    QFETCH(QStringList, listArguments);
    QFETCH(bool, bFullScreen);
    XHarness x;
    SaverProcess saver;
    saver.start(listArguments);
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    const xcb_window_t window = x.topLevelOf(saver.pid());
    if (bFullScreen) {
        QCOMPARE(x.geometry(window), QRect(QPoint(0, 0), x.screenSize()));
        QVERIFY(x.rootHasProperty(kSaverState));
        x.pressKey(kKeysymA);
        QVERIFY(saver.waitForExit());
        QVERIFY(!x.rootHasProperty(kSaverState));
    } else {
        QCOMPARE(x.windowName(window), QByteArray("Settings"));
        QVERIFY(!x.rootHasProperty(kSaverState));
    }
}

void TestSaver::fullScreenEnds_data()
{
    QTest::addColumn<UserInput>("input");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("letter key") << key(kKeysymA) << true;
    QTest::newRow("modifier key alone") << key(kKeysymShiftL) << true;
    QTest::newRow("left button") << button(1) << true;
    QTest::newRow("right button") << button(3) << true;
    QTest::newRow("middle button") << button(2) << true;
    QTest::newRow("wheel up") << button(4) << false;
    QTest::newRow("wheel down") << button(5) << false;
    QTest::newRow("eleven moves") << moves(11) << false;
    QTest::newRow("twelve moves") << moves(12) << true;
}

void TestSaver::fullScreenEnds()
{
    QFETCH(UserInput, input);
    QFETCH(bool, bCloses);
    XHarness x;
    SaverProcess saver;
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    QTest::qWait(300);
    QVERIFY(x.rootHasProperty(kSaverState));

    input(x);
    if (!bCloses) {
        QVERIFY(!saver.waitForExit(1000));
        QVERIFY(x.rootHasProperty(kSaverState));
        x.pressKey(kKeysymA);
    }
    QVERIFY2(saver.waitForExit(), saver.standardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(!x.rootHasProperty(kSaverState));
    QCOMPARE(saver.standardError(), QByteArray());
}

void TestSaver::previewLivesInHost_data()
{
    QTest::addColumn<QString>("sMode");
    QTest::addColumn<HostEvent>("event");
    QTest::addColumn<bool>("bCloses");
    const HostEvent destroyHost = [](XHarness &_x, xcb_window_t _host, xcb_window_t) {
        _x.destroyWindow(_host);
    };
    QTest::newRow("host destroyed") << "/p" << destroyHost << true;
    QTest::newRow("host destroyed, upper case") << "/P" << destroyHost << true;
    QTest::newRow("close request")
        << "/p" << HostEvent([](XHarness &_x, xcb_window_t, xcb_window_t _preview) {
               _x.sendClientMessage(_preview, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
           })
        << true;
    QTest::newRow("other client message")
        << "/p" << HostEvent([](XHarness &_x, xcb_window_t, xcb_window_t _preview) {
               _x.sendClientMessage(_preview, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
           })
        << false;
    QTest::newRow("key and click in host")
        << "/p" << HostEvent([](XHarness &_x, xcb_window_t, xcb_window_t) {
               _x.movePointer(QPoint(100, 100));
               keyAndClick(_x);
           })
        << false;
}

void TestSaver::previewLivesInHost()
{
    QFETCH(QString, sMode);
    QFETCH(HostEvent, event);
    QFETCH(bool, bCloses);
    XHarness x;
    const xcb_window_t host = x.createHost(QRect(40, 30, 320, 240));
    SaverProcess saver;
    saver.start({sMode, QString::number(host)});
    QTRY_VERIFY_WITH_TIMEOUT(x.viewableChildOf(host), kWindowTimeout);
    const xcb_window_t preview = x.viewableChildOf(host);
    QCOMPARE(x.geometry(preview), QRect(0, 0, 320, 240));
    QVERIFY(!x.rootHasProperty(kSaverState));
    QTest::qWait(300);

    event(x, host, preview);
    if (!bCloses) {
        QVERIFY(!saver.waitForExit(1000));
        x.destroyWindow(host);
    }
    QVERIFY(saver.waitForExit());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QCOMPARE(saver.standardError(), QByteArray());
}

void TestSaver::previewWithoutHost_data()
{
    QTest::addColumn<QStringList>("listArguments");
    // Makes the window named by HOST in the arguments or the daemon's variable.
    QTest::addColumn<HostMaker>("makeHost");
    QTest::addColumn<QString>("sVariable");
    const HostMaker none = [](XHarness &) { return xcb_window_t(XCB_WINDOW_NONE); };
    const HostMaker destroyed = [](XHarness &_x) {
        const xcb_window_t gone = _x.createHost(QRect(0, 0, 50, 50));
        _x.destroyWindow(gone);
        return gone;
    };
    const HostMaker inputOnly = [](XHarness &_x) {
        return _x.createInputOnly(QRect(40, 30, 320, 240));
    };
    const QString sUnset;
    QTest::newRow("no handle") << QStringList{"/p"} << none << sUnset;
    QTest::newRow("zero") << QStringList{"/p", "0"} << none << sUnset;
    QTest::newRow("not a number") << QStringList{"/p", "abc"} << none << sUnset;
    QTest::newRow("hexadecimal") << QStringList{"/p", "0x1e00003"} << none << sUnset;
    QTest::newRow("out of range") << QStringList{"/p", "2147483648"} << none << sUnset;
    QTest::newRow("destroyed window") << QStringList{"/p", "HOST"} << destroyed << sUnset;
    // An input-only window exists, but a drawn window cannot live inside it.
    QTest::newRow("input-only window") << QStringList{"/p", "HOST"} << inputOnly << sUnset;
    QTest::newRow("--window-id input-only window")
        << QStringList{"--window-id", "HOSTX"} << inputOnly << sUnset;
    QTest::newRow("--root, variable names an input-only window")
        << QStringList{"--root"} << inputOnly << "HOSTX";
}

void TestSaver::previewWithoutHost()
{
    QFETCH(QStringList, listArguments);
    QFETCH(HostMaker, makeHost);
    QFETCH(QString, sVariable);
    XHarness x;
    const xcb_window_t host = makeHost(x);
    for (QString &sArgument : listArguments)
        sArgument = expand(sArgument, host, 0, QString());
    const QString sHandle =
        sVariable.isNull() ? listArguments.value(1) : expand(sVariable, host, 0, QString());
    SaverProcess saver;
    saver.setVariable("XSCREENSAVER_WINDOW", expand(sVariable, host, 0, QString()));
    saver.start(listArguments);
    QVERIFY(saver.waitForExit());
    QCOMPARE(saver.exitCode(), 1);
    const QByteArray sError = saver.standardError();
    QCOMPARE(sError.count('\n'), 1);
    QVERIFY2(sError.contains("\"" + sHandle.toUtf8() + "\""), sError.constData());
    QVERIFY(!x.rootHasProperty(kSaverState));
}

// A host that is there when the preview first looks may be gone by the time the preview is put
// into it (a control panel closed at once); an input-only window cannot take it at all. The
// preview must know, or it would show as a window of its own that nothing ends.
void TestSaver::embeddingIsChecked_data()
{
    QTest::addColumn<HostMaker>("makeHost");
    QTest::addColumn<bool>("bInHost");
    QTest::newRow("host") << HostMaker([](XHarness &_x) {
        return _x.createHost(QRect(40, 30, 320, 240));
    }) << true;
    QTest::newRow("host gone after the first look") << HostMaker([](XHarness &_x) {
        const xcb_window_t host = _x.createHost(QRect(40, 30, 320, 240));
        const bool bSeen = SaverPlatform::hostExists(host);
        _x.destroyWindow(host);
        return bSeen ? host : xcb_window_t(XCB_WINDOW_NONE);
    }) << false;
    QTest::newRow("input-only host")
        << HostMaker([](XHarness &_x) { return _x.createInputOnly(QRect(40, 30, 320, 240)); })
        << false;
}

void TestSaver::embeddingIsChecked()
{
    QFETCH(HostMaker, makeHost);
    QFETCH(bool, bInHost);
    XHarness x;
    const xcb_window_t host = makeHost(x);
    QVERIFY(host != XCB_WINDOW_NONE);
    QWidget view;
    QCOMPARE(SaverPlatform::embedIntoHost(view, host), bInHost);
    QCOMPARE(x.children(host).contains(xcb_window_t(view.winId())), bInHost);
}

void TestSaver::daemonModes_data()
{
    QTest::addColumn<QStringList>("listArguments");
    // The daemon's window variable; null when it is not set.
    QTest::addColumn<QString>("sVariable");
    // The saver shows the red picture of the folder in the user's settings file, or white
    // pages where FOLDER, an empty folder, takes its place.
    QTest::addColumn<Outcome>("outcome");
    const QString sUnset;
    QTest::newRow("--root, no variable") << QStringList{"--root"} << sUnset << Outcome::FullScreen;
    QTest::newRow("-root, empty variable") << QStringList{"-root"} << "" << Outcome::FullScreen;
    QTest::newRow("--root, variable in hex") << QStringList{"--root"} << "HOSTX" << Outcome::Host;
    QTest::newRow("-root, variable in decimal") << QStringList{"-root"} << "HOST" << Outcome::Host;
    QTest::newRow("--root --window-id in hex")
        << QStringList{"--root", "--window-id", "HOSTX"} << sUnset << Outcome::Host;
    QTest::newRow("-window-id in decimal")
        << QStringList{"-window-id", "HOST"} << sUnset << Outcome::Host;
    QTest::newRow("--window-id= wins over the variable")
        << QStringList{"--root", "--window-id=HOST"} << "GONE" << Outcome::Host;
    QTest::newRow("--folder, variable")
        << QStringList{"--root", "--folder", "FOLDER"} << "HOSTX" << Outcome::Host;
    QTest::newRow("--folder empty")
        << QStringList{"--root", "--folder", ""} << "HOSTX" << Outcome::Host;
    QTest::newRow("--folder first, --window-id")
        << QStringList{"--folder", "FOLDER", "--window-id", "HOST"} << sUnset << Outcome::Host;
    QTest::newRow("-folder and -window-id with one dash")
        << QStringList{"-folder", "FOLDER", "-window-id", "HOST"} << sUnset << Outcome::Host;
    QTest::newRow("variable without --root")
        << QStringList{"--folder", "FOLDER"} << "HOST" << Outcome::FullScreen;
    QTest::newRow("daemon option after another argument")
        << QStringList{"/c", "--root"} << "HOST" << Outcome::Dialog;
    QTest::newRow("variable names no window") << QStringList{"--root"} << "GONE" << Outcome::Error;
    QTest::newRow("variable not a number") << QStringList{"--root"} << "screen" << Outcome::Error;
    QTest::newRow("--window-id 0") << QStringList{"--window-id", "0"} << sUnset << Outcome::Error;
    QTest::newRow("--window-id not a number")
        << QStringList{"--root", "--window-id", "0xZZ"} << "HOST" << Outcome::Error;
    QTest::newRow("--window-id without value")
        << QStringList{"--root", "--window-id"} << sUnset << Outcome::Error;
    QTest::newRow("unknown option")
        << QStringList{"--root", "--speed", "3"} << sUnset << Outcome::Error;
}

void TestSaver::daemonModes()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QString, sVariable);
    QFETCH(Outcome, outcome);
    XHarness x;
    const xcb_window_t host = x.createHost(QRect(40, 30, 320, 240));
    const xcb_window_t gone = x.createHost(QRect(0, 0, 50, 50));
    x.destroyWindow(gone);
    SaverProcess saver;
    const QString sPictures = saver.folder() + "/pictures";
    QVERIFY(QDir().mkpath(sPictures));
    QVERIFY(PictureFixtures::writeSolid(sPictures + "/red.png", QSize(300, 450), Qt::red));
    QVERIFY(QDir().mkpath(QFileInfo(saver.userSettingsFile()).absolutePath()));
    QVERIFY(FolderSetting::write(saver.userSettingsFile(), sPictures));
    const QString sFolder = saver.folder() + "/empty";
    QVERIFY(QDir().mkpath(sFolder));
    const bool bOwnFolder = listArguments.contains("FOLDER");
    const auto showsPages = [&](const QImage &_image) {
        const int iRed = PictureFixtures::countPixelsNear(_image, Qt::red);
        return bOwnFolder ? iRed == 0 && PictureFixtures::countPixelsNear(_image, Qt::white) > 2000
                          : iRed > 2000;
    };
    for (QString &sArgument : listArguments)
        sArgument = expand(sArgument, host, gone, sFolder);
    saver.setVariable("XSCREENSAVER_WINDOW", expand(sVariable, host, gone, sFolder));
    saver.start(listArguments);

    if (outcome == Outcome::Error) {
        QVERIFY(saver.waitForExit());
        QCOMPARE(saver.exitCode(), 1);
        const QByteArray sError = saver.standardError();
        QVERIFY2(sError.startsWith("Pavona: ") && sError.count('\n') == 1, sError.constData());
        QVERIFY(x.children(host).isEmpty());
        return;
    }
    if (outcome == Outcome::Host) {
        QTRY_VERIFY_WITH_TIMEOUT(x.viewableChildOf(host), kWindowTimeout);
        const xcb_window_t view = x.viewableChildOf(host);
        QCOMPARE(x.geometry(view), QRect(0, 0, 320, 240));
        QVERIFY(!x.rootHasProperty(kSaverState));
        QTRY_VERIFY_WITH_TIMEOUT(showsPages(x.grabScreen(QRect(40, 30, 320, 240))), kWindowTimeout);
        // The daemon owns the input; the view follows its window's size and ends with it.
        x.movePointer(QPoint(100, 100));
        keyAndClick(x);
        x.resizeWindow(host, QSize(200, 150));
        QTRY_COMPARE_WITH_TIMEOUT(x.geometry(view), QRect(0, 0, 200, 150), kWindowTimeout);
        // Destroying the host in the middle of the frame that a resize starts can crash
        // llvmpipe; the daemons resize and destroy their windows far apart.
        QTest::qWait(500);
        QVERIFY(saver.isRunning());
        x.destroyWindow(host);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
        const xcb_window_t window = x.topLevelOf(saver.pid());
        if (outcome == Outcome::Dialog) {
            QCOMPARE(x.windowName(window), QByteArray("Settings"));
            return;
        }
        QCOMPARE(x.geometry(window), QRect(QPoint(0, 0), x.screenSize()));
        QVERIFY(x.rootHasProperty(kSaverState));
        QTRY_VERIFY_WITH_TIMEOUT(showsPages(x.grabScreen()), kWindowTimeout);
        x.pressKey(kKeysymA);
    }
    QVERIFY(saver.waitForExit());
    QVERIFY2(saver.exitStatus() == QProcess::NormalExit, saver.standardError().constData());
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(!x.rootHasProperty(kSaverState));
    QCOMPARE(saver.standardError(), QByteArray());
}

void TestSaver::signalsEndEveryMode_data()
{
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<QString>("sVariable");
    QTest::addColumn<int>("iSignal");
    const QList<QPair<QString, int>> listSignals{
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &signal : listSignals) {
        const QByteArray sName = signal.first.toUtf8();
        QTest::newRow(sName + ", /s") << QStringList{"/s"} << QString() << signal.second;
        QTest::newRow(sName + ", /p") << QStringList{"/p", "HOST"} << QString() << signal.second;
        QTest::newRow(sName + ", --root in the daemon's window")
            << QStringList{"--root"} << "HOSTX" << signal.second;
        QTest::newRow(sName + ", --root --window-id")
            << QStringList{"--root", "--window-id", "HOSTX"} << QString() << signal.second;
        QTest::newRow(sName + ", dialog") << QStringList{} << QString() << signal.second;
    }
}

void TestSaver::signalsEndEveryMode()
{
    QFETCH(QStringList, listArguments);
    QFETCH(QString, sVariable);
    QFETCH(int, iSignal);
    XHarness x;
    const xcb_window_t host = x.createHost(QRect(40, 30, 320, 240));
    SaverProcess saver;
    for (QString &sArgument : listArguments)
        sArgument = expand(sArgument, host, 0, QString());
    saver.setVariable("XSCREENSAVER_WINDOW", expand(sVariable, host, 0, QString()));
    saver.start(listArguments);
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()) || x.viewableChildOf(host), kWindowTimeout);
    QTest::qWait(300);
    QCOMPARE(x.rootHasProperty(kSaverState), listArguments == QStringList{"/s"});

    QCOMPARE(::kill(pid_t(saver.pid()), iSignal), 0);
    // Well within a second on an idle machine; the margin is for a loaded one.
    QVERIFY(saver.waitForExit(5000));
    QVERIFY2(saver.exitStatus() == QProcess::NormalExit, saver.standardError().constData());
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(!x.rootHasProperty(kSaverState));
    QVERIFY(!x.viewableChildOf(host));
    QCOMPARE(saver.standardError(), QByteArray());
}

void TestSaver::noCatchUpAfterPause()
{
    XHarness x;
    SaverProcess saver;
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    // Right after a page turn the book rests for 90 frames, over three seconds.
    const QImage first = settledScreen(x);
    QTRY_VERIFY_WITH_TIMEOUT(x.grabScreen() != first, 3 * kWindowTimeout);
    const QImage before = settledScreen(x);
    QCOMPARE(::kill(pid_t(saver.pid()), SIGSTOP), 0);
    // Paused for longer than a page turn takes, as a daemon pauses it behind a dialog.
    QTest::qWait(5000);
    QCOMPARE(::kill(pid_t(saver.pid()), SIGCONT), 0);
    // Frames missed while paused are not drawn all at once: the book goes on resting where it
    // was, instead of turning the page it would have turned meanwhile.
    QTest::qWait(600);
    QCOMPARE(x.grabScreen(), before);
    QVERIFY(x.rootHasProperty(kSaverState));
    x.pressKey(kKeysymA);
    QVERIFY(saver.waitForExit());
    QCOMPARE(saver.exitCode(), 0);
}

// Every request on a connection takes the next sequence number, so the numbers show what
// the platform layer asked of the X server, and on which connection.
void TestSaver::platformKeepsOneConnection()
{
    const XcbConnection own;
    QWidget view;
    view.winId();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(view.internalWinId());
    message.type = own.atom("WM_PROTOCOLS");
    message.data.data32[0] = own.atom("WM_DELETE_WINDOW");
    const XcbConnection &shared = XcbConnection::shared();
    QVERIFY(shared.isValid());
    const auto nextSequence = [&shared] {
        const unsigned int iSequence = xcb_get_input_focus(shared.get()).sequence;
        xcb_discard_reply(shared.get(), iSequence);
        return iSequence;
    };
    const auto isClose = [&] {
        return SaverPlatform::isCloseMessage("xcb_generic_event_t", &message, view);
    };
    const unsigned int iFirst = nextSequence();
    QVERIFY(isClose());
    // The two atoms of a close request, asked for on the shared connection the first time.
    const unsigned int iSecond = nextSequence();
    QCOMPARE(iSecond - iFirst, 3u);
    for (int i = 0; i < 10; ++i)
        QVERIFY(isClose());
    QCOMPARE(nextSequence() - iSecond, 1u);
}

// Signals that come faster than the event loop reads them fill the socket between the handler
// and the loop. A handler that then waits for room never returns, and the program never ends.
void TestSaver::signalFloodNeverBlocks()
{
    // Qt 5 remembers that the application was told to quit, and every event loop that the
    // process starts afterwards returns at once.
    PAVONA_RUNS_ALONE("the signals end the application");
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const TerminationSignals signalsEndTheRun;
    // A blocked handler cannot be woken from here; the watchdog ends the test instead.
    std::atomic<bool> bDone{false};
    std::thread watchdog([&bDone] {
        for (int i = 0; i < 200 && !bDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!bDone) {
            std::fprintf(stderr, "FAIL: the signal handler blocked\n");
            std::_Exit(1);
        }
    });
    // Far more bytes than a socket holds, with the loop not running.
    for (int i = 0; i < 200000; ++i)
        std::raise(SIGHUP);
    bDone = true;
    watchdog.join();
    // The signals still end the run.
    QTRY_VERIFY(!window.isVisible());
}

// The view in a daemon's window follows the window's size on the program's one connection
// besides Qt's, also when a request on that connection has read the host's events first.
void TestSaver::hostSizeFollowerSharesConnection()
{
    XHarness x;
    const xcb_window_t host = x.createHost(QRect(40, 30, 320, 240));
    QWidget view;
    QVERIFY(SaverPlatform::embedIntoHost(view, host));
    view.show();
    QTRY_COMPARE(view.size(), QSize(320, 240));
    const auto openSockets = [] {
        int iSockets = 0;
        for (const QFileInfo &link : QDir("/proc/self/fd").entryInfoList(QDir::System))
            iSockets += link.symLinkTarget().contains("socket:");
        return iSockets;
    };
    const int iSocketsBefore = openSockets();
    {
        const auto *pFollower = new HostSizeFollower(view, host);
        QCOMPARE(openSockets(), iSocketsBefore);
        x.resizeWindow(host, QSize(200, 150));
        QTRY_COMPARE(view.size(), QSize(200, 150));
        // The reply to this request comes after the host's next event, which XCB then holds
        // in its queue, where the socket no longer tells of it.
        x.resizeWindow(host, QSize(160, 120));
        XcbConnection::shared().roundTrip();
        // The program's loop, which waits for events, unlike QTest's.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, SLOT(quit()));
        loop.exec();
        QCOMPARE(view.size(), QSize(160, 120));
        delete pFollower;
    }
    QCOMPARE(openSockets(), iSocketsBefore);
    QVERIFY(XcbConnection::shared().isValid());
}

QTEST_MAIN(TestSaver)
#include "tst_saver.moc"
