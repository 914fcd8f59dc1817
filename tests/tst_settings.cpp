#include "FolderSetting.h"
#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "XHarness.h"

#include "settings/model/SettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Does something to the settings file at the path given; false when it could not be done.
using IniChange = std::function<bool(const QString &)>;

// What lies where the settings file is looked for.
enum class IniState { File, Missing, Folder };

constexpr uint32_t kKeysymA = 0x61;
constexpr int kWindowTimeoutMs = 10000;

// A FIFO at the path given.
bool makeFifo(const QString &_sPath)
{
    return mkfifo(QFile::encodeName(_sPath).constData(), 0600) == 0;
}

// 4 KB of what a damaged or mistaken file may hold: every printable character, quotes and
// brackets left open, backslashes at the ends of lines, bytes beyond ASCII, in lines of 61.
QByteArray junk()
{
    const QByteArray kCharacters("\"[]=\\;#abc XYZ019'`{}\t\x80\xff\xc3");
    QByteArray sJunk;
    for (int i = 0; i < 4096; ++i)
        sJunk += i % 61 == 60 ? '\n' : kCharacters.at((i * 7919 + i / 61) % kCharacters.size());
    return sJunk + "\n";
}

// The messages given while it lives.
class Messages
{
public:
    Messages() : previous(qInstallMessageHandler(&Messages::note)) { listMessages().clear(); }
    ~Messages() { qInstallMessageHandler(previous); }
    static QStringList &listMessages()
    {
        static QStringList list;
        return list;
    }

private:
    static void note(QtMsgType, const QMessageLogContext &, const QString &_sMessage)
    {
        listMessages() << _sMessage;
    }
    QtMessageHandler previous;
};

} // namespace

Q_DECLARE_METATYPE(IniChange)
Q_DECLARE_METATYPE(IniState)

// The settings file: where it lies, what is written to it and what is read back from it,
// whatever state it is in.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void settingsUnwritable_data();
    void settingsUnwritable();
    void settingsUnreadable_data();
    void settingsUnreadable();
    void settingsHandWritten_data();
    void settingsHandWritten();
    void settingsRewriteMalformed();
    void settingsWrittenAsUtf8();
    void settingsLocation_data();
    void settingsLocation();
    void settingsAtStart_data();
    void settingsAtStart();
    void settingsRead_data();
    void settingsRead();
    void settingsOutOfBoundsSaid_data();
    void settingsOutOfBoundsSaid();
    void settingsWriteChanged_data();
    void settingsWriteChanged();
};

void TestSettings::settingsRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QString("/home/user/Pictures");
    QTest::newRow("spaces and non-ASCII")
        << QString::fromUtf8("/tmp/Fotos Sommer 2024/Ærø – Ĳsselmeer ☃ 写真");
    QTest::newRow("Windows folder") << QString::fromUtf8("C:\\Users\\Zoë\\Bilder mit Leerzeichen");
    QTest::newRow("INI syntax characters") << QString("/a;b=c\"d\"/[e]/%f,g");
    QTest::newRow("leading and trailing spaces") << QString("  /spaced  ");
}

void TestSettings::settingsRoundTrip()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(FolderSetting::write(sIni, "/some/older/value"));
    QVERIFY(FolderSetting::write(sIni, path));
    QCOMPARE(FolderSetting::read(sIni), path);

    QFile file(sIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).trimmed(), QByteArray("[General]"));
    QVERIFY2(lines.at(1).startsWith("FilePath="), lines.at(1).constData());
}

void TestSettings::settingsUnwritable_data()
{
    // Makes the settings file unwritable; permissions do not stop root.
    QTest::addColumn<IniChange>("block");
    QTest::addColumn<bool>("byPermissions");
    // A folder of that name, with something of the user's in it.
    QTest::newRow("settings file is a folder") << IniChange([](const QString &_sIni) {
        return QDir().mkpath(_sIni) && PictureFixtures::writeBytes(_sIni + "/notes.txt", "mine");
    }) << false;
    QTest::newRow("read-only settings file") << IniChange([](const QString &_sIni) {
        return FolderSetting::write(_sIni, "/old") &&
               QFile::setPermissions(_sIni, QFile::ReadOwner);
    }) << true;
    QTest::newRow("read-only folder") << IniChange([](const QString &_sIni) {
        return FolderSetting::write(_sIni, "/old") &&
               QFile::setPermissions(QFileInfo(_sIni).path(), QFile::ReadOwner | QFile::ExeOwner);
    }) << true;
}

void TestSettings::settingsUnwritable()
{
    QFETCH(IniChange, block);
    QFETCH(bool, byPermissions);
    if (byPermissions && geteuid() == 0)
        QSKIP("root may write whatever the permissions say");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(block(sIni));
    // Every file below the folder, with its bytes: a failed write leaves all as it was, with
    // nothing half written beside it.
    const auto snapshot = [&dir] {
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString sPath = it.next();
            QFile file(sPath);
            files.insert(sPath, it.fileInfo().isFile() && file.open(QIODevice::ReadOnly)
                                    ? file.readAll()
                                    : QByteArray("(folder)"));
        }
        return files;
    };
    const QMap<QString, QByteArray> before = snapshot();
    const bool bWritten = FolderSetting::write(sIni, "/new/folder");
    // The bytes: QSettings keeps an unsaved value in memory for the same file.
    const QMap<QString, QByteArray> after = snapshot();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!bWritten);
    QCOMPARE(after, before);
}

void TestSettings::settingsUnreadable_data()
{
    QTest::addColumn<IniState>("state");
    // What the file holds, when it is a file.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("well formed") << IniState::File << QByteArray("[General]\nFilePath=/pictures\n")
                                 << "/pictures";
    QTest::newRow("written on Windows")
        << IniState::File << QByteArray("[General]\r\nFilePath=C:\\\\Bilder\r\n") << "C:\\Bilder";
    // Text editors write UTF-8, Windows' Notepad with a byte-order mark before the text; Qt
    // wrote letters beyond ASCII as escapes.
    QTest::newRow("hand-written UTF-8")
        << IniState::File << QByteArray("[General]\nFilePath=/home/me/Bilder/Urlaub-\xc3\x9c\n")
        << QString::fromUtf8("/home/me/Bilder/Urlaub-\u00dc");
    QTest::newRow("UTF-8 with a byte-order mark")
        << IniState::File
        << QByteArray("\xef\xbb\xbf[General]\r\nFilePath=C:\\\\Bilder\\\\\xc3\x84pfel\r\n")
        << QString::fromUtf8("C:\\Bilder\\\u00c4pfel");
    QTest::newRow("escaped as Qt wrote it before")
        << IniState::File
        << QByteArray(
               "[General]\nFilePath=/home/me/Bilder/Urlaub-\\xdc/\\xc6r\\xf8 \\x5199\\x771f\n")
        << QString::fromUtf8("/home/me/Bilder/Urlaub-\u00dc/\u00c6r\u00f8 \u5199\u771f");
    QTest::newRow("missing file") << IniState::Missing << QByteArray() << QString();
    QTest::newRow("settings file is a folder") << IniState::Folder << QByteArray() << QString();
    // A value that was read is used, whatever else the file holds.
    QTest::newRow("section never closed")
        << IniState::File << QByteArray("[General\nFilePath=/pictures\n") << "/pictures";
    QTest::newRow("stray line after the value")
        << IniState::File
        << QByteArray("[General]\nFilePath=/pictures\nthis line has no equals sign\n")
        << "/pictures";
    QTest::newRow("stray line before the section")
        << IniState::File << QByteArray("stray\n[General]\nFilePath=/pictures\n") << "/pictures";
    QTest::newRow("broken section after the value")
        << IniState::File << QByteArray("[General]\nFilePath=/pictures\n[broken\n") << "/pictures";
    QTest::newRow("quote left open before the value")
        << IniState::File << QByteArray("[General]\nNote=\"open\nFilePath=/pictures\n")
        << "/pictures";
    QTest::newRow("quote left open before the section")
        << IniState::File << QByteArray("a stray \"quote\n[General]\nFilePath=/pictures\n")
        << "/pictures";
    QTest::newRow("quote left open in a key before the value")
        << IniState::File << QByteArray("[General]\n\"Note=open\nFilePath=/pictures\n")
        << "/pictures";
    QTest::newRow("4 KB of junk before the section")
        << IniState::File << junk() + "[General]\nFilePath=/pictures\n"
        << "/pictures";
    QTest::newRow("4 KB of junk inside the section")
        << IniState::File << "[General]\n" + junk() + "FilePath=/pictures\n"
        << "/pictures";
    QTest::newRow("binary junk") << IniState::File
                                 << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QString();
    QTest::newRow("no such key") << IniState::File << QByteArray("[General]\nOther=/pictures\n")
                                 << QString();
    QTest::newRow("key in another section")
        << IniState::File << QByteArray("[Other]\nFilePath=/pictures\n") << QString();
}

void TestSettings::settingsUnreadable()
{
    QFETCH(IniState, state);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    if (state == IniState::Folder)
        QVERIFY(QDir().mkpath(sIni));
    else if (state == IniState::File)
        QVERIFY(PictureFixtures::writeBytes(sIni, content));
    QCOMPARE(FolderSetting::read(sIni), expected);
    // Reading never creates the file.
    if (state == IniState::Missing)
        QVERIFY(!QFile::exists(sIni));
}

void TestSettings::settingsHandWritten_data()
{
    // The value as it stands after "FilePath=", a folder made before it is read (null: none)
    // and the folder read back; "TMP" stands for the test's folder.
    QTest::addColumn<QByteArray>("sValue");
    QTest::addColumn<QString>("sFolder");
    QTest::addColumn<QString>("sExpected");
    const QString sNone;
    // Backslashes that QSettings never writes.
    QTest::newRow("drive path with \\U") << QByteArray("C:\\Users\\me\\Pictures\\Saver") << sNone
                                         << "C:\\Users\\me\\Pictures\\Saver";
    QTest::newRow("drive path with \\t, \\U and \\n")
        << QByteArray("Z:\\tmp\\Urlaub\\neu\\pics") << sNone << "Z:\\tmp\\Urlaub\\neu\\pics";
    QTest::newRow("UNC path") << QByteArray("\\\\server\\share\\pics") << sNone
                              << "\\\\server\\share\\pics";
    QTest::newRow("quoted, with spaces")
        << QByteArray("\"C:\\Program Files\\Bilder\"") << sNone << "C:\\Program Files\\Bilder";
    QTest::newRow("comment after it")
        << QByteArray("D:\\Fotos ; my photos") << sNone << "D:\\Fotos";
    // Only backslashes that could be QSettings' escapes (a tab, a new line, a backspace): the
    // text as written where only it names a folder (here a name with backslashes in it).
    QTest::newRow("only \\t, \\n and \\b, folder there")
        << QByteArray("TMP/C:\\tmp\\new\\bilder") << "TMP/C:\\tmp\\new\\bilder"
        << "TMP/C:\\tmp\\new\\bilder";
    QTest::newRow("only \\t, \\n and \\b, no such folder")
        << QByteArray("TMP/C:\\tmp\\new\\bilder") << sNone << "TMP/C:\tmp\new\bilder";
    // What the dialog writes reads as before.
    QTest::newRow("the dialog's own form")
        << QByteArray("C:\\\\Users\\\\me\\\\Pictures") << sNone << "C:\\Users\\me\\Pictures";
    QTest::newRow("the dialog's own form, folder there")
        << QByteArray("TMP/C:\\\\tmp\\\\new") << "TMP/C:\\tmp\\new"
        << "TMP/C:\\tmp\\new";
    QTest::newRow("forward slashes")
        << QByteArray("C:/Users/me/Pictures") << sNone << "C:/Users/me/Pictures";
}

void TestSettings::settingsHandWritten()
{
    QFETCH(QByteArray, sValue);
    QFETCH(QString, sFolder);
    QFETCH(QString, sExpected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    if (!sFolder.isNull())
        QVERIFY(QDir().mkpath(sFolder.replace("TMP", dir.path())));
    const QByteArray sLine = "FilePath=" + sValue.replace("TMP", QFile::encodeName(dir.path()));
    QVERIFY(PictureFixtures::writeBytes(sIni, "[General]\r\n" + sLine + "\r\n"));
    QCOMPARE(FolderSetting::read(sIni), sExpected.replace("TMP", dir.path()));
}

void TestSettings::settingsRewriteMalformed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(PictureFixtures::writeBytes(sIni, "[General]\nFilePath=/old\ngarbage line\n"));
    QVERIFY(FolderSetting::write(sIni, "/new"));
    QCOMPARE(FolderSetting::read(sIni), QString("/new"));
}

// Letters beyond ASCII are written as they are, for those who edit the file by hand.
void TestSettings::settingsWrittenAsUtf8()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    const QString sFolder = QString::fromUtf8("/home/me/Bilder/Urlaub-\u00dc/\u5199\u771f");
    QVERIFY(FolderSetting::write(sIni, sFolder));
    QFile file(sIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "[General]\nFilePath=" + sFolder.toUtf8() + "\n");
}

void TestSettings::settingsLocation_data()
{
    QTest::addColumn<bool>("bBeside");
    // XDG_CONFIG_HOME: null for unset; "TMP" stands for the test's folder.
    QTest::addColumn<QString>("sConfigHome");
    // HOME, likewise; "TMP/file/home" lies under a plain file and cannot be made.
    QTest::addColumn<QString>("sHome");
    // "~" stands for the home folder of the user database.
    QTest::addColumn<QString>("sExpected");
    const QString sUnset;
    QTest::newRow("beside the program, variable set") << true << "TMP/config"
                                                      << "TMP/home"
                                                      << "TMP/program/Pavona.ini";
    QTest::newRow("beside the program, variable unset") << true << sUnset << "TMP/home"
                                                        << "TMP/program/Pavona.ini";
    QTest::newRow("variable set") << false << "TMP/config"
                                  << "TMP/home"
                                  << "TMP/config/pavona/Pavona.ini";
    QTest::newRow("variable empty") << false << ""
                                    << "TMP/home"
                                    << "TMP/home/.config/pavona/Pavona.ini";
    QTest::newRow("variable unset") << false << sUnset << "TMP/home"
                                    << "TMP/home/.config/pavona/Pavona.ini";
    // The base-directory rules ignore a relative path.
    QTest::newRow("variable relative") << false << "config"
                                       << "TMP/home"
                                       << "TMP/home/.config/pavona/Pavona.ini";
    QTest::newRow("home cannot be made") << false << sUnset << "TMP/file/home"
                                         << "TMP/file/home/.config/pavona/Pavona.ini";
    // Without a usable HOME the user database says where home is.
    QTest::newRow("home unset") << false << sUnset << sUnset << "~/.config/pavona/Pavona.ini";
    QTest::newRow("home empty") << false << sUnset << ""
                                << "~/.config/pavona/Pavona.ini";
    QTest::newRow("home relative") << false << sUnset << "home"
                                   << "~/.config/pavona/Pavona.ini";
    QTest::newRow("home and variable relative") << false << "config"
                                                << "."
                                                << "~/.config/pavona/Pavona.ini";
    QTest::newRow("home unset, variable set")
        << false << "TMP/config" << sUnset << "TMP/config/pavona/Pavona.ini";
}

void TestSettings::settingsLocation()
{
    QFETCH(bool, bBeside);
    QFETCH(QString, sConfigHome);
    QFETCH(QString, sHome);
    QFETCH(QString, sExpected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sProgram = dir.filePath("program");
    QVERIFY(QDir().mkpath(sProgram));
    QVERIFY(PictureFixtures::writeBytes(dir.filePath("file"), "not a folder"));
    if (bBeside)
        QVERIFY(FolderSetting::write(sProgram + "/Pavona.ini", "/beside"));
    const auto setVariable = [&](const char *_pName, QString _sValue) {
        if (_sValue.isNull())
            qunsetenv(_pName);
        else
            qputenv(_pName, _sValue.replace("TMP", dir.path()).toUtf8());
    };
    setVariable("HOME", sHome);
    setVariable("XDG_CONFIG_HOME", sConfigHome);
    const passwd *pUser = getpwuid(getuid());
    QVERIFY(pUser);

    const QString sLocation = SettingsFile::location(sProgram);
    QCOMPARE(sLocation, sExpected.replace("TMP", dir.path()).replace("~", pUser->pw_dir));
    // The user's own settings are left alone.
    if (!sLocation.startsWith(dir.path()))
        return;
    // The first write makes the folder; one that cannot be made is a failed write.
    const bool bWritable = !sLocation.contains("/file/");
    QCOMPARE(FolderSetting::write(sLocation, "/new"), bWritable);
    QCOMPARE(FolderSetting::read(sLocation), bWritable ? "/new" : QString());
    QCOMPARE(SettingsFile::location(sProgram), sLocation);
}

void TestSettings::settingsAtStart_data()
{
    // What lies beside the program where it looks for its settings; "pictures" beside it is
    // a folder of red pictures.
    QTest::addColumn<IniChange>("place");
    QTest::addColumn<bool>("bPictures");
    QTest::newRow("a file naming the pictures") << IniChange([](const QString &_sIni) {
        return FolderSetting::write(_sIni, QFileInfo(_sIni).path() + "/pictures");
    }) << true;
    // Opening a FIFO waits for a writer that never comes.
    QTest::newRow("a FIFO") << IniChange(makeFifo) << false;
    QTest::newRow("a link to a FIFO") << IniChange([](const QString &_sIni) {
        return makeFifo(_sIni + ".fifo") && QFile::link(_sIni + ".fifo", _sIni);
    }) << false;
}

// The saver starts whatever lies where its settings are looked for, shows the book and ends
// on a key; only a regular file is read.
void TestSettings::settingsAtStart()
{
    QFETCH(IniChange, place);
    QFETCH(bool, bPictures);
    XHarness x;
    QVERIFY2(x.isValid(), "no X server with XTEST");
    SaverProcess saver;
    const QString sPictures = saver.folder() + "/pictures";
    QVERIFY(QDir().mkpath(sPictures));
    QVERIFY(PictureFixtures::writeSolid(sPictures + "/red.png", QSize(300, 450), Qt::red));
    QVERIFY(place(saver.folder() + "/Pavona.ini"));
    saver.start({"/s"});
    QTRY_VERIFY_WITH_TIMEOUT(x.topLevelOf(saver.pid()), kWindowTimeoutMs);
    // The folder's red pictures, or generated white pages when nothing names it.
    const auto showsBook = [&] {
        const QImage screen = x.grabScreen();
        const int iRed = PictureFixtures::countPixelsNear(screen, Qt::red);
        return bPictures ? iRed > 2000
                         : iRed == 0 && PictureFixtures::countPixelsNear(screen, Qt::white) > 2000;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsBook(), kWindowTimeoutMs);
    x.focus(x.topLevelOf(saver.pid()));
    QVERIFY(x.pressKey(kKeysymA));
    QVERIFY2(saver.waitForExit(), saver.standardError().constData());
    QCOMPARE(saver.exitCode(), 0);
}

namespace
{

// _settings with what _listKeyValues ("Key", "value", ...) sets, through the table's own
// setters, so that a row names the value it expects rather than a field.
SaverSettings settingsWith(SaverSettings settings, const QString &_sFilePath,
                           const QStringList &_listKeyValues)
{
    settings.sFilePath = _sFilePath;
    for (int i = 0; i + 1 < _listKeyValues.size(); i += 2)
        for (const SaverSettings::Row &row : SaverSettings::rows())
            if (row.sKey == _listKeyValues.at(i))
                row.set(settings, *row.valueOf(_listKeyValues.at(i + 1)));
    return settings;
}

// Each setting's key and value as the file would write it, for a readable failure.
QString describe(const SaverSettings &_settings)
{
    QStringList list{"FilePath=" + _settings.sFilePath};
    for (const SaverSettings::Row &row : SaverSettings::rows())
        list << row.sKey + "=" + row.textOf(row.get(_settings));
    return list.join(' ');
}

} // namespace

// What the file holds becomes the settings; whatever is out of bounds, misspelt or missing
// is the default, and the file stays as it was.
void TestSettings::settingsRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    const QStringList listDefaults;
    QTest::newRow("only the folder") << QByteArray("[General]\nFilePath=/p\n") << listDefaults;
    QTest::newRow("every setting")
        << QByteArray("[General]\nFilePath=/p\nSubfolders=true\nOrder=shuffle\n"
                      "SecondsPerTurn=30\nFit=whole\nAllFormats=true\nAllScreens=true\n")
        << QStringList{"Subfolders", "true",  "Order",      "shuffle", "SecondsPerTurn", "30",
                       "Fit",        "whole", "AllFormats", "true",    "AllScreens",     "true"};
    QTest::newRow("flags written false")
        << QByteArray("[General]\nFilePath=/p\nSubfolders=false\nAllFormats=false\n")
        << listDefaults;
    QTest::newRow("fill") << QByteArray("[General]\nFilePath=/p\nFit=fill\n")
                          << QStringList{"Fit", "fill"};
    QTest::newRow("name order") << QByteArray("[General]\nFilePath=/p\nOrder=name\n")
                                << listDefaults;
    QTest::newRow("lowest seconds") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=2\n")
                                    << QStringList{"SecondsPerTurn", "2"};
    QTest::newRow("highest seconds") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=3600\n")
                                     << QStringList{"SecondsPerTurn", "3600"};
    QTest::newRow("case and blanks ignored")
        << QByteArray("[General]\nFilePath=/p\nFit = Fill \nSubfolders=TRUE\n")
        << QStringList{"Fit", "fill", "Subfolders", "true"};
    // A whole number beyond the bounds is the nearest bound.
    QTest::newRow("seconds too few") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=1\n")
                                     << QStringList{"SecondsPerTurn", "2"};
    QTest::newRow("seconds too many") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=3601\n")
                                      << QStringList{"SecondsPerTurn", "3600"};
    QTest::newRow("seconds beyond int")
        << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=99999999999999999999\n")
        << QStringList{"SecondsPerTurn", "3600"};
    QTest::newRow("seconds not whole")
        << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=4.5\n") << listDefaults;
    QTest::newRow("seconds negative") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=-30\n")
                                      << QStringList{"SecondsPerTurn", "2"};
    QTest::newRow("seconds zero") << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=0\n")
                                  << QStringList{"SecondsPerTurn", "2"};
    QTest::newRow("seconds as a list")
        << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=30,40\n") << listDefaults;
    QTest::newRow("seconds in words")
        << QByteArray("[General]\nFilePath=/p\nSecondsPerTurn=thirty\n") << listDefaults;
    QTest::newRow("misspelt choices and flags")
        << QByteArray("[General]\nFilePath=/p\nOrder=random\nFit=hole\nSubfolders=yes\n"
                      "AllFormats=1\nAllScreens=\n")
        << listDefaults;
    QTest::newRow("keys in another section")
        << QByteArray("[General]\nFilePath=/p\n[Other]\nFit=fill\nSecondsPerTurn=30\n")
        << listDefaults;
    QTest::newRow("stray lines between them")
        << QByteArray("[General]\nFilePath=/p\nNote=\"open\nFit=fill\n" + junk() +
                      "SecondsPerTurn=60\n")
        << QStringList{"Fit", "fill", "SecondsPerTurn", "60"};
    QTest::newRow("one good beside bad ones")
        << QByteArray("[General]\nFilePath=/p\nFit=fil\nSecondsPerTurn=60\nOrder=\n")
        << QStringList{"SecondsPerTurn", "60"};
}

void TestSettings::settingsRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(PictureFixtures::writeBytes(sIni, content));
    const SaverSettings settings = SettingsFile::read(sIni);
    QCOMPARE(describe(settings), describe(settingsWith(SaverSettings(), "/p", expected)));
    QCOMPARE(FolderSetting::read(sIni), QString("/p"));

    QFile file(sIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestSettings::settingsOutOfBoundsSaid_data()
{
    QTest::addColumn<QString>("sValue");
    QTest::addColumn<QString>("sMessage");
    QTest::newRow("too few")
        << "1"
        << "SecondsPerTurn=1 in \"%1\" is out of bounds (2 to 3600); 2 is used";
    QTest::newRow("too many") << "99999"
                              << "SecondsPerTurn=99999 in \"%1\" is out of bounds (2 to 3600); "
                                 "3600 is used";
}

// A number beyond its bounds is said once, however often the file is read (a book on every
// screen reads it for each); a misspelt one counts as absent.
void TestSettings::settingsOutOfBoundsSaid()
{
    QFETCH(QString, sValue);
    QFETCH(QString, sMessage);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(PictureFixtures::writeBytes(
        sIni, "[General]\nFilePath=/p\nFit=hole\nSecondsPerTurn=" + sValue.toUtf8() + "\n"));
    const Messages messages;
    for (int i = 0; i < 3; ++i)
        SettingsFile::read(sIni);
    QCOMPARE(Messages::listMessages(), QStringList{"Pavona: " + sMessage.arg(sIni)});
}

// Only what changed against what was read is written: a value left alone stays as it was
// written, a misspelt one included, and the folder is written as always.
void TestSettings::settingsWriteChanged_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QStringList>("absentKeys");
    const QStringList listKept{"FilePath=/new", "Order=shuffle", "Fit=hole", "SecondsPerTurn=1"};
    const QStringList listNew{"Subfolders", "AllFormats", "AllScreens"};
    QTest::newRow("nothing changed") << QStringList() << listKept << listNew;
    QTest::newRow("a flag turned on")
        << QStringList{"Subfolders", "true"} << listKept + QStringList{"Subfolders=true"}
        << QStringList{"AllFormats", "AllScreens"};
    QTest::newRow("a choice back to its default")
        << QStringList{"Order", "name"}
        << QStringList{"FilePath=/new", "Order=name", "Fit=hole", "SecondsPerTurn=1"} << listNew;
    QTest::newRow("a misspelt value replaced")
        << QStringList{"Fit", "whole"}
        << QStringList{"FilePath=/new", "Order=shuffle", "Fit=whole", "SecondsPerTurn=1"}
        << listNew;
    QTest::newRow("every setting")
        << QStringList{"Subfolders", "true", "Order",      "name", "SecondsPerTurn", "3600",
                       "Fit",        "fill", "AllFormats", "true", "AllScreens",     "true"}
        << QStringList{"FilePath=/new",       "Order=name",      "Fit=fill",
                       "SecondsPerTurn=3600", "Subfolders=true", "AllFormats=true",
                       "AllScreens=true"}
        << QStringList();
}

void TestSettings::settingsWriteChanged()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expectedLines);
    QFETCH(QStringList, absentKeys);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(PictureFixtures::writeBytes(
        sIni, "[General]\nFilePath=/old\nOrder=shuffle\nFit=hole\nSecondsPerTurn=1\n"));
    const SaverSettings settingsRead = SettingsFile::read(sIni);
    const SaverSettings settings = settingsWith(settingsRead, "/new", changes);
    QVERIFY(SettingsFile::write(sIni, settingsRead, settings));

    QFile file(sIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList listLines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString &sLine : expectedLines)
        QVERIFY2(listLines.contains(sLine), qPrintable(sLine + " in " + listLines.join('|')));
    for (const QString &sKey : absentKeys)
        QVERIFY2(listLines.filter(QRegularExpression("^" + sKey + "=")).isEmpty(),
                 qPrintable(sKey));
    QCOMPARE(describe(SettingsFile::read(sIni)), describe(settings));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
