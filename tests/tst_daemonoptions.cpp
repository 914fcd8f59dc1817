// The daemons' command line read on its own, without starting the saver.
#include "app/DaemonOptions.h"

#include <QtTest>

class TestDaemonOptions : public QObject
{
    Q_OBJECT

private slots:
    void windowId_data();
    void windowId();
    void singleDashDocumented_data();
    void singleDashDocumented();
};

void TestDaemonOptions::windowId_data()
{
    QTest::addColumn<QString>("sText");
    QTest::addColumn<quint32>("iId");

    // As xscreensaver writes it, and as a user may.
    QTest::newRow("hexadecimal") << "0x1e00003" << quint32(0x1e00003);
    QTest::newRow("hexadecimal, upper case") << "0X1E00003" << quint32(0x1e00003);
    QTest::newRow("decimal") << "31457283" << quint32(31457283);
    QTest::newRow("largest id") << "0xffffffff" << quint32(0xffffffff);
    QTest::newRow("largest decimal") << "4294967295" << quint32(4294967295u);
    QTest::newRow("leading zeros") << "0x0001" << quint32(1);
    // Anything else names no window.
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("prefix alone") << "0x" << quint32(0);
    QTest::newRow("prefix twice") << "0x0x10" << quint32(0);
    QTest::newRow("sign after the prefix") << "0x+10" << quint32(0);
    QTest::newRow("sign after the prefix, minus") << "0x-10" << quint32(0);
    QTest::newRow("plus sign") << "+10" << quint32(0);
    QTest::newRow("minus sign") << "-10" << quint32(0);
    QTest::newRow("blank before") << " 10" << quint32(0);
    QTest::newRow("blank after") << "0x10 " << quint32(0);
    QTest::newRow("not hexadecimal") << "0xZZ" << quint32(0);
    QTest::newRow("hexadecimal digits without prefix") << "1e00003" << quint32(0);
    QTest::newRow("too large") << "0x100000000" << quint32(0);
    QTest::newRow("too large, decimal") << "4294967296" << quint32(0);
    QTest::newRow("a name") << "screen" << quint32(0);
}

void TestDaemonOptions::windowId()
{
    QFETCH(QString, sText);
    QFETCH(quint32, iId);
    QCOMPARE(DaemonOptions::windowId(sText), iId);
}

void TestDaemonOptions::singleDashDocumented_data()
{
    QTest::addColumn<QString>("sName");
    QTest::newRow("root") << "root";
    QTest::newRow("window-id") << "window-id";
    QTest::newRow("folder") << "folder";
}

// The daemons write their options with one dash, and Pavona takes them so; the user's
// documents say so for each of them.
void TestDaemonOptions::singleDashDocumented()
{
    QFETCH(QString, sName);
    const auto read = [](const QString &_sPath) {
        QFile file(QString(PAVONA_SOURCE_DIR) + "/" + _sPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QVERIFY(DaemonOptions::isDaemonCommandLine({"pavona", "-" + sName}));
    QVERIFY(DaemonOptions().parse({"pavona", "-" + sName, "1"}, QString()));
    // groff writes a minus as "\-"; one that follows another belongs to the two-dash form.
    const QString sManName = QString(sName).replace("-", "\\-");
    const QRegularExpression manForm("(?<!\\\\-)\\\\-" + QRegularExpression::escape(sManName) +
                                     "\\b");
    QVERIFY2(read("resources/linux/pavona.6").contains(manForm),
             qPrintable("-" + sName + " is not in the man page"));
    QVERIFY2(read("README.md").contains("`-" + sName + "`"),
             qPrintable("-" + sName + " is not in the README"));
}

QTEST_GUILESS_MAIN(TestDaemonOptions)
#include "tst_daemonoptions.moc"
