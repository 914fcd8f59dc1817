// The daemons' command line read on its own, without starting the saver.
#include "app/DaemonOptions.h"

#include <QtTest>

// No row starts a process: the command lines go straight to DaemonOptions, and each test makes its
// own object, so no row sees what another one parsed.
class TestDaemonOptions : public QObject
{
    Q_OBJECT

private slots:
    void windowId_data();
    void windowId();
    void singleDashDocumented_data();
    void singleDashDocumented();
    void settingOptions_data();
    void settingOptions();
    void settingOptionErrors_data();
    void settingOptionErrors();
    void settingsDocumented_data();
    void settingsDocumented();
};

namespace
{

// Each setting as the file writes it, for a readable comparison.
QString describe(const SaverSettings &_settings)
{
    // The folder is added by hand in front; the others follow in the order of
    // SaverSettings::rows(). The expected texts below depend on that order and on the file's
    // spelling of each value.
    QStringList list{"FilePath=" + _settings.sFilePath};
    for (const SaverSettings::Row &row : SaverSettings::rows())
        list << row.sKey + "=" + row.textOf(row.get(_settings));
    return list.join(' ');
}

// What the settings file gave before the options: the folder, a shuffle and 30 s turns.
SaverSettings fromFile()
{
    // What is not set here keeps the default of SaverSettings, which the rows below show as
    // Subfolders=false, Fit=stretch, AllFormats=false and AllScreens=false.
    SaverSettings settings;
    settings.sFilePath = "/file/folder";
    settings.order = SaverSettings::Order::Shuffle;
    settings.iSecondsPerTurn = 30;
    return settings;
}

} // namespace

void TestDaemonOptions::windowId_data()
{
    // An id of 0 is the answer for a text that names no window, so the rows need no separate
    // column for failure.
    QTest::addColumn<QString>("sText");
    QTest::addColumn<quint32>("iId");

    // As xscreensaver writes it, and as a user may.
    QTest::newRow("hexadecimal") << "0x1e00003" << quint32(0x1e00003);
    QTest::newRow("hexadecimal, upper case") << "0X1E00003" << quint32(0x1e00003);
    // The same window as in the hexadecimal rows: 0x1e00000 is 31457280, and 3 more make 31457283.
    QTest::newRow("decimal") << "31457283" << quint32(31457283);
    QTest::newRow("largest id") << "0xffffffff" << quint32(0xffffffff);
    // The largest value of 32 bits, in both notations, must pass; it does not fit a signed int,
    // hence the unsigned literal.
    QTest::newRow("largest decimal") << "4294967295" << quint32(4294967295u);
    QTest::newRow("leading zeros") << "0x0001" << quint32(1);
    // Anything else names no window.
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("prefix alone") << "0x" << quint32(0);
    // Qt's own conversion to base 16 accepts a "0x" in front, so cutting off one prefix and
    // converting the rest would read this as 16.
    QTest::newRow("prefix twice") << "0x0x10" << quint32(0);
    QTest::newRow("sign after the prefix") << "0x+10" << quint32(0);
    QTest::newRow("sign after the prefix, minus") << "0x-10" << quint32(0);
    // Signs and surrounding blanks are things that number conversions tend to accept. A window id
    // takes digits alone, after an optional prefix.
    QTest::newRow("plus sign") << "+10" << quint32(0);
    QTest::newRow("minus sign") << "-10" << quint32(0);
    QTest::newRow("blank before") << " 10" << quint32(0);
    QTest::newRow("blank after") << "0x10 " << quint32(0);
    QTest::newRow("not hexadecimal") << "0xZZ" << quint32(0);
    // Without the prefix the text is read as decimal, where "e" is no digit; the id is refused and
    // not guessed to be hexadecimal.
    QTest::newRow("hexadecimal digits without prefix") << "1e00003" << quint32(0);
    // This and the next row are the same number, one above the largest id.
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
    // The names come without dashes, as the test builds the typed form, the man page's form and
    // the README's form from them.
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
    // A document that cannot be opened reads as empty text, so the searches below fail with their
    // message and do not pass by accident.
    const auto read = [](const QString &_sPath) {
        QFile file(QString(PAVONA_SOURCE_DIR) + "/" + _sPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // One dash must be enough at both stages: to be recognised as a daemon's command line, and to
    // be parsed.
    QVERIFY(DaemonOptions::isDaemonCommandLine({"pavona", "-" + sName}));
    // The "1" serves as the value that "window-id" and "folder" require. After "root" it is a
    // surplus argument, which parse() has to tolerate.
    QVERIFY(DaemonOptions().parse({"pavona", "-" + sName, "1"}, QString()));
    // groff writes a minus as "\-"; one that follows another belongs to the two-dash form.
    const QString sManName = QString(sName).replace("-", "\\-");
    // For "root" this finds "\-root" but not the end of "\-\-root", because the lookbehind refuses
    // a match right after another "\-". The word boundary keeps a longer word that starts with the
    // name from counting.
    const QRegularExpression manForm("(?<!\\\\-)\\\\-" + QRegularExpression::escape(sManName) +
                                     "\\b");
    QVERIFY2(read("resources/linux/pavona.6").contains(manForm),
             qPrintable("-" + sName + " is not in the man page"));
    QVERIFY2(read("README.md").contains("`-" + sName + "`"),
             qPrintable("-" + sName + " is not in the README"));
}

// The settings' options win over the file for this run, whatever their spelling; what they do
// not name keeps the file's value.
void TestDaemonOptions::settingOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sExpected");
    const QString sFile = describe(fromFile());
    // Without any setting option the result must equal the file's settings, whatever the defaults
    // are.
    QTest::newRow("none") << QStringList{"--root"} << sFile;
    // Two seconds is the lower bound and must still be accepted. Subfolders is not named, so it
    // stays as the file has it.
    QTest::newRow("as xscreensaver's settings write them")
        << QStringList{"--root", "--shuffle", "--seconds", "2", "--fit", "whole"}
        << "FilePath=/file/folder Subfolders=false Order=shuffle SecondsPerTurn=2 Fit=whole "
           "AllFormats=false AllScreens=false";
    QTest::newRow("every flag, single dash")
        << QStringList{"-root", "-subfolders", "-all-formats", "-all-screens", "-fit", "fill"}
        << "FilePath=/file/folder Subfolders=true Order=shuffle SecondsPerTurn=30 Fit=fill "
           "AllFormats=true AllScreens=true";
    // The upper bound of 3600 is taken here, and the equals sign must work the same as a separate
    // argument.
    QTest::newRow("values after an equals sign")
        << QStringList{"--window-id", "0x10", "--seconds=3600", "--fit=stretch"}
        << "FilePath=/file/folder Subfolders=false Order=shuffle SecondsPerTurn=3600 "
           "Fit=stretch AllFormats=false AllScreens=false";
    // There is no "--root" in this row, yet it has to count as a daemon's command line. The folder
    // of the options replaces the one from the file.
    QTest::newRow("with a folder")
        << QStringList{"--folder", "/run/folder", "--subfolders", "--seconds", "4"}
        << "FilePath=/run/folder Subfolders=true Order=shuffle SecondsPerTurn=4 Fit=stretch "
           "AllFormats=false AllScreens=false";
    // xscreensaver's settings pass a flag's opposite for "off"; of the two, the last wins.
    QTest::newRow("opposites after their flags")
        << QStringList{"--root",        "--subfolders",     "--no-subfolders",
                       "--all-formats", "--no-all-formats", "--no-shuffle"}
        << "FilePath=/file/folder Subfolders=false Order=name SecondsPerTurn=30 Fit=stretch "
           "AllFormats=false AllScreens=false";
    // The reverse order of the row above, to show that position decides and not a fixed preference
    // for "on" or "off".
    QTest::newRow("flags after their opposites, single dash")
        << QStringList{"-root", "-no-all-screens", "-all-screens", "-no-shuffle", "-shuffle"}
        << "FilePath=/file/folder Subfolders=false Order=shuffle SecondsPerTurn=30 Fit=stretch "
           "AllFormats=false AllScreens=true";
    QTest::newRow("a value's case") << QStringList{"--root", "--fit", "WHOLE"}
                                    << "FilePath=/file/folder Subfolders=false Order=shuffle "
                                       "SecondsPerTurn=30 Fit=whole AllFormats=false "
                                       "AllScreens=false";
}

void TestDaemonOptions::settingOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, sExpected);
    // The first argument is the program's name, as in argv, and is not read as an option.
    const QStringList listArguments = QStringList{"pavona"} + arguments;
    QVERIFY(DaemonOptions::isDaemonCommandLine(listArguments));
    DaemonOptions options;
    QVERIFY2(options.parse(listArguments, QString()), qPrintable(options.error()));
    // applied() receives the file's settings and lays the parsed options over them. Comparing all
    // settings as one text also catches a value that changed without being named.
    QCOMPARE(describe(options.applied(fromFile())), sExpected);
}

void TestDaemonOptions::settingsDocumented_data()
{
    QTest::addColumn<int>("iRow");
    const std::vector<SaverSettings::Row> &vRows = SaverSettings::rows();
    // The rows come from the table of settings itself, so a setting added there is checked without
    // a change here. The index is passed because an int needs no metatype of its own.
    for (size_t i = 0; i < vRows.size(); ++i)
        QTest::newRow(qPrintable(vRows[i].sKey)) << int(i);
}

// Every setting reaches xscreensaver's settings, the man page and the README, and its option
// is taken with one dash as the daemons write it.
void TestDaemonOptions::settingsDocumented()
{
    QFETCH(int, iRow);
    const SaverSettings::Row &row = SaverSettings::rows().at(size_t(iRow));
    const auto read = [](const QString &_sPath) {
        QFile file(QString(PAVONA_SOURCE_DIR) + "/" + _sPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString sOption = "--" + row.sOption;
    QStringList listArguments{"pavona", "-root", "-" + row.sOption};
    // An option that takes a value would fail for lack of one, so it gets its default in the
    // file's spelling, which the parser must therefore accept too.
    if (row.optionTakesValue())
        listArguments << row.textOf(row.defaultValue());
    DaemonOptions options;
    QVERIFY2(options.parse(listArguments, QString()), qPrintable(options.error()));

    // xscreensaver's settings: a number typed into a text field, any whole number (its
    // spin button steps and snaps by a hundredth of a range over 500); a choice of the options
    // on and off otherwise, each row first left as in Pavona's settings.
    QStringList listXml;
    // A setting without an opposite keeps an empty text here and not a bare "--", so that the
    // checks further down can skip it.
    const QString sOptionOff = row.sOptionOff.isEmpty() ? QString() : "--" + row.sOptionOff;
    // Three shapes are searched. A number needs a text field whose argument ends in "%", such as
    // "--seconds %"; Fit needs one entry for each value, such as "--fit whole"; a flag needs one
    // entry for itself and one for its opposite.
    if (row.kind == SaverSettings::Row::Kind::Number)
        listXml << QString("<string id=\"%1\"").arg(row.sOption)
                << QString("arg=\"%1 %\"").arg(sOption);
    else if (row.optionTakesValue())
        for (const QString &sValue : row.choiceValues())
            listXml << QString("arg-set=\"%1 %2\"").arg(sOption, sValue);
    else
        listXml << QString("arg-set=\"%1\"").arg(sOption)
                << QString("arg-set=\"%1\"").arg(sOptionOff);
    const QString sXml = read("resources/linux/pavona.xml");
    for (const QString &sText : listXml)
        QVERIFY2(sXml.contains(sText), qPrintable(sText + " is not in pavona.xml"));
    if (row.kind != SaverSettings::Row::Kind::Number) {
        // The choice that holds the option starts with one that passes nothing.
        static const QRegularExpression kSelect("<select [^>]*>\\s*<option ([^>]*)/>(.*?)</select>",
                                                QRegularExpression::DotMatchesEverythingOption);
        bool bFound = false;
        // The first group holds the attributes of a choice's first option, the second all that
        // follows up to the closing tag. The lazy match keeps one choice from running into the
        // next.
        for (auto select = kSelect.globalMatch(sXml); select.hasNext();) {
            const QRegularExpressionMatch match = select.next();
            // The closing quote is left out of the search so that "--fit" also finds "--fit
            // stretch".
            if (!match.captured(2).contains("arg-set=\"" + sOption))
                continue;
            bFound = true;
            QVERIFY2(!match.captured(1).contains("arg-set") &&
                         match.captured(1).contains("as in Pavona's settings\""),
                     qPrintable(match.captured(1)));
        }
        // Needed because the loop checks nothing when no choice holds the option, and the test
        // would then pass in silence.
        QVERIFY2(bFound, qPrintable(sOption + " is in no choice of pavona.xml"));
    }

    const QString sMan = read("resources/linux/pavona.6");
    for (const QString &sGiven : {sOption, sOptionOff}) {
        if (sGiven.isEmpty())
            continue;
        // The man page escapes each dash, so "--no-shuffle" is searched as "\-\-no\-shuffle".
        const QString sManOption = QString(sGiven).replace("-", "\\-");
        QVERIFY2(sMan.contains(sManOption), qPrintable(sGiven + " is not in the man page"));
    }
    QVERIFY2(sMan.contains(".BR " + row.sKey + " = "),
             qPrintable(row.sKey + " is not in the man page"));
    const QString sReadme = read("README.md");
    // This looks for the cell that names the key in a Markdown table, so a mention in running text
    // is not enough.
    QVERIFY2(sReadme.contains("| `" + row.sKey + "` |"),
             qPrintable(row.sKey + " is not in the README"));
    // Just the opening backtick is searched, which lets the README write a value behind the option
    // inside the same code span.
    QVERIFY2(sReadme.contains("`" + sOption), qPrintable(sOption + " is not in the README"));
    if (!sOptionOff.isEmpty())
        QVERIFY2(sReadme.contains("`" + sOptionOff),
                 qPrintable(sOptionOff + " is not in the README"));
}

// A value that is misspelt or out of bounds is said, as an unknown option is.
void TestDaemonOptions::settingOptionErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sError");
    const QString sSeconds = "\"--seconds\" takes a whole number from 2 to 3600, not \"%1\"";
    // 1 and 3601 lie directly outside the range whose ends, 2 and 3600, are accepted in the rows
    // of settingOptions().
    QTest::newRow("seconds too few")
        << QStringList{"--root", "--seconds", "1"} << sSeconds.arg("1");
    QTest::newRow("seconds too many")
        << QStringList{"--root", "--seconds", "3601"} << sSeconds.arg("3601");
    QTest::newRow("seconds in words")
        << QStringList{"--root", "--seconds", "ten"} << sSeconds.arg("ten");
    QTest::newRow("seconds not whole")
        << QStringList{"--root", "--seconds", "2.5"} << sSeconds.arg("2.5");
    QTest::newRow("fit misspelt")
        << QStringList{"--root", "--fit", "hole"}
        << "\"--fit\" takes \"stretch\", \"whole\" or \"fill\", not \"hole\"";
    // error() gives the bare message. The "Pavona: " in front and the line end appear just on the
    // terminal, as the console test expects them.
    QTest::newRow("seconds without a value")
        << QStringList{"--root", "--seconds"} << "missing value after \"--seconds\"";
    // The wording differs from the other rows, with single quotes and a full stop, and is compared
    // to the letter like them.
    QTest::newRow("shuffle takes no value")
        << QStringList{"--root", "--shuffle=yes"} << "Unexpected value after '--shuffle'.";
}

void TestDaemonOptions::settingOptionErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, sError);
    DaemonOptions options;
    // error() is read after the parse has failed, on the same object, since that is where the
    // message is kept.
    QVERIFY(!options.parse(QStringList{"pavona"} + arguments, QString()));
    QCOMPARE(options.error(), sError);
}

// This main creates a QCoreApplication and no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDaemonOptions)
#include "tst_daemonoptions.moc"
