#include "SaverProcess.h"
#include "XHarness.h"

#include "platform/SaverPlatform.h"

#include <QWidget>
#include <QtTest>

namespace
{

const QByteArray kSaverState = "_PAVONA_SCREENSAVER_RUNNING";
constexpr uint32_t kKeysymA = 0x61;
constexpr uint32_t kKeysymShiftL = 0xffe1;
constexpr int kWindowTimeout = 10000;

// Input as a user gives it: "key a", "key shift", "button N" or "moves N".
void giveInput(XHarness &_x, const QString &_sInput)
{
    const QStringList listParts = _sInput.split(' ');
    if (listParts[0] == "key") {
        _x.pressKey(listParts[1] == "shift" ? kKeysymShiftL : kKeysymA);
    } else if (listParts[0] == "button") {
        _x.clickButton(uint8_t(listParts[1].toInt()));
    } else {
        // One at a time: Qt merges moves that queue up while a frame is drawn.
        for (int i = 0; i < listParts[1].toInt(); ++i) {
            _x.movePointer(QPoint(200 + 13 * i, 150 + 7 * i));
            QTest::qWait(200);
        }
    }
}

} // namespace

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
    void platformKeepsOneConnection();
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
    QTest::addColumn<QString>("sInput");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("letter key") << "key a" << true;
    QTest::newRow("modifier key alone") << "key shift" << true;
    QTest::newRow("left button") << "button 1" << true;
    QTest::newRow("right button") << "button 3" << true;
    QTest::newRow("middle button") << "button 2" << true;
    QTest::newRow("wheel up") << "button 4" << false;
    QTest::newRow("wheel down") << "button 5" << false;
    QTest::newRow("eleven moves") << "moves 11" << false;
    QTest::newRow("twelve moves") << "moves 12" << true;
}

void TestSaver::fullScreenEnds()
{
    QFETCH(QString, sInput);
    QFETCH(bool, bCloses);
    XHarness x;
    SaverProcess saver;
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeout);
    QTest::qWait(300);
    QVERIFY(x.rootHasProperty(kSaverState));

    giveInput(x, sInput);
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
    QTest::addColumn<QString>("sEvent");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("host destroyed") << "/p"
                                    << "destroy host" << true;
    QTest::newRow("host destroyed, upper case") << "/P"
                                                << "destroy host" << true;
    QTest::newRow("close request") << "/p"
                                   << "close request" << true;
    QTest::newRow("other client message") << "/p"
                                          << "other message" << false;
    QTest::newRow("key and click in host") << "/p"
                                           << "input" << false;
}

void TestSaver::previewLivesInHost()
{
    QFETCH(QString, sMode);
    QFETCH(QString, sEvent);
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

    if (sEvent == "destroy host")
        x.destroyWindow(host);
    else if (sEvent == "close request")
        x.sendClientMessage(preview, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    else if (sEvent == "other message")
        x.sendClientMessage(preview, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
    else {
        x.movePointer(QPoint(100, 100));
        giveInput(x, "key a");
        giveInput(x, "button 1");
    }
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
    QTest::addColumn<bool>("bStaleWindow");
    QTest::newRow("no handle") << QStringList{"/p"} << false;
    QTest::newRow("zero") << QStringList{"/p", "0"} << false;
    QTest::newRow("not a number") << QStringList{"/p", "abc"} << false;
    QTest::newRow("hexadecimal") << QStringList{"/p", "0x1e00003"} << false;
    QTest::newRow("out of range") << QStringList{"/p", "2147483648"} << false;
    QTest::newRow("destroyed window") << QStringList{"/p"} << true;
}

void TestSaver::previewWithoutHost()
{
    QFETCH(QStringList, listArguments);
    QFETCH(bool, bStaleWindow);
    XHarness x;
    if (bStaleWindow) {
        const xcb_window_t gone = x.createHost(QRect(0, 0, 50, 50));
        x.destroyWindow(gone);
        listArguments << QString::number(gone);
    }
    const QString sHandle = listArguments.value(1);
    SaverProcess saver;
    saver.start(listArguments);
    QVERIFY(saver.waitForExit());
    QCOMPARE(saver.exitCode(), 1);
    const QByteArray sError = saver.standardError();
    QCOMPARE(sError.count('\n'), 1);
    QVERIFY2(sError.contains("\"" + sHandle.toUtf8() + "\""), sError.constData());
    QVERIFY(!x.rootHasProperty(kSaverState));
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

QTEST_MAIN(TestSaver)
#include "tst_saver.moc"
