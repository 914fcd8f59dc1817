// The settings dialog, driven in this process with QTest on a real window: the quiet time
// before a typed folder reaches the preview, OK and Cancel against "Pavona.ini", the folder
// button with the real folder chooser, the fixed size and the overlay, and OK when the
// settings file cannot be written.

#include "OwnFolder.h"
#include "Screenshot.h"
#include "book/QtBook.h"
#include "settings/model/SettingsFile.h"
#include "settings/Pavona3F.h"
#include "settings/QtButtonDirOpen.h"
#include "settings/QtOutlinedLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace
{

// OK this long after the last edit comes before the end of the 500 ms quiet time; a
// machine that stalls past kTooLateMs cannot tell the two apart.
constexpr int kBeforeQuietEndMs = 250;
// It lies 50 ms short of the 500 ms quiet time. quietTime compares it with rows that wait 0 or 250
// ms; the rows that wait 800 ms are past the quiet time in any case.
constexpr int kTooLateMs = 450;
// 300 ms past the end of the quiet time. It also serves as the wait after which a text that should
// not change is looked at again.
constexpr int kAfterQuietEndMs = 800;

// Nothing lies beside this copy of the program, so the file is the user's.
QString iniPath()
{
    // Worked out afresh on each call, because one row of unwritableSettings changes
    // XDG_CONFIG_HOME while the test runs.
    return SettingsFile::location(QCoreApplication::applicationDirPath());
}

// Creates missing parent folders first, since QFile does not, and replaces the old content. A
// failed open marks the test as failed but returns only from this helper; the caller goes on.
void writeBytes(const QString &_sPath, const QByteArray &_bytes)
{
    QDir().mkpath(QFileInfo(_sPath).absolutePath());
    QFile file(_sPath);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(_bytes);
}

// A file that is missing or cannot be opened reads as empty, just like an empty file, so a test
// that must tell these apart checks for the file's existence too.
QByteArray readBytes(const QString &_sPath)
{
    QFile file(_sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The path goes in raw, without the escaping QSettings would add, so folder names used here must
// be free of characters such as commas and backslashes. keyboardOpensNothing compares the file
// with these exact bytes; change both together.
void writeIni(const QString &_sFolder)
{
    writeBytes(iniPath(), "[General]\nFilePath=" + _sFolder.toUtf8() + "\n");
}

// The folder saved under "FilePath"; a missing key reads differently from an empty value.
QString savedFolder()
{
    const QSettings settings(iniPath(), QSettings::IniFormat);
    return settings.value("FilePath", "(no FilePath)").toString();
}

// Creates parent folders as well, so "start/chosen" works, and a folder that is already there is
// no error: rows share one temporary folder and make the same names again.
QString makeFolder(const QTemporaryDir &_tmp, const QString &_sName)
{
    const QString sPath = _tmp.path() + "/" + _sName;
    QDir().mkpath(sPath);
    return sPath;
}

// Pointers into the dialog's own widgets, which own nothing and hold only while that dialog lives.
// A part that was not found stays null.
struct DialogParts {
    Pavona3F *pDialog = nullptr;
    QtBook *pBook = nullptr;
    QLineEdit *pLineEdit = nullptr;
    QtButtonDirOpen *pBrowse = nullptr;
    QPushButton *pOk = nullptr;
    QPushButton *pCancel = nullptr;
};

// Widgets are found by type alone, so the first match in the dialog's tree counts. A spin box, for
// one, carries a QLineEdit of its own: a widget placed ahead of the folder's field could be taken
// for it.
DialogParts partsOf(Pavona3F &_dialog)
{
    DialogParts parts;
    parts.pDialog = &_dialog;
    parts.pBook = _dialog.findChild<QtBook *>();
    parts.pLineEdit = _dialog.findChild<QLineEdit *>();
    parts.pBrowse = _dialog.findChild<QtButtonDirOpen *>();
    const auto *pBox = _dialog.findChild<QDialogButtonBox *>();
    parts.pOk = pBox ? pBox->button(QDialogButtonBox::Ok) : nullptr;
    parts.pCancel = pBox ? pBox->button(QDialogButtonBox::Cancel) : nullptr;
    return parts;
}

// Something the user does to the dialog.
using DialogAction = std::function<void(const DialogParts &)>;

DialogAction clickOk()
{
    return [](const DialogParts &_parts) { QTest::mouseClick(_parts.pOk, Qt::LeftButton); };
}

// Enter in the folder's line edit, as a user confirms a typed or pasted path.
DialogAction pressEnter()
{
    return [](const DialogParts &_parts) { QTest::keyClick(_parts.pLineEdit, Qt::Key_Return); };
}

// What the user does in the folder chooser, which offers the folder given.
using ChooserAction = std::function<void(QFileDialog *, const QString &)>;

// As a user would: picks the folder in the list once it shows, then "Choose".
void chooseFolder(QFileDialog *_pChooser, const QString &_sFolder)
{
    // "listView" and "buttonBox" are object names inside Qt's own file dialog, so this works with
    // that dialog and not with one the platform supplies.
    auto *pList = _pChooser->findChild<QListView *>("listView");
    auto *pModel = _pChooser->findChild<QFileSystemModel *>();
    // An index taken from pModel means something to the view only if the view shows that very
    // model, with no proxy between them.
    QVERIFY(pList && pModel && pList->model() == pModel);
    // QFileSystemModel reads folders in the background, so the entry has no rectangle until it has
    // been listed and laid out.
    QTRY_VERIFY(!pList->visualRect(pModel->index(_sFolder)).isEmpty());
    const QRect item = pList->visualRect(pModel->index(_sFolder));
    // The click goes to the viewport because visualRect gives viewport coordinates and the
    // viewport is what receives a view's mouse events.
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QCOMPARE(_pChooser->selectedFiles(), QStringList{_sFolder});
    auto *pButtons = _pChooser->findChild<QDialogButtonBox *>("buttonBox");
    QVERIFY(pButtons);
    // Open is the button's standard role, whatever text it shows; a chooser for folders labels it
    // "Choose".
    QTest::mouseClick(pButtons->button(QDialogButtonBox::Open), Qt::LeftButton);
}

// The unnamed folder parameter is there to fit ChooserAction; Escape rejects the chooser.
void cancelChooser(QFileDialog *_pChooser, const QString &)
{
    QTest::keyClick(_pChooser, Qt::Key_Escape);
}

// The folder vanishes between the choice and its use.
void chooseVanishingFolder(QFileDialog *_pChooser, const QString &_sFolder)
{
    // Connected before chooseFolder clicks, as that click is what emits the signal. The folder
    // still exists while it is picked and checked in the list, and is gone right after the chooser
    // accepts it.
    QObject::connect(_pChooser, &QFileDialog::accepted,
                     [_sFolder] { QDir(_sFolder).removeRecursively(); });
    chooseFolder(_pChooser, _sFolder);
}

// Puts something in the way of the settings file, or takes it away again; false when that
// could not be done.
using IniObstacle = std::function<bool(const QTemporaryDir &)>;

// Replaces the line edit's text the way a user does: select all, then type or delete.
void retype(QLineEdit *_pLineEdit, const QString &_sText)
{
    // Real key events make the line edit report changes as it does for a user, one for each
    // character typed.
    QTest::keyClick(_pLineEdit, Qt::Key_A, Qt::ControlModifier);
    // keyClicks with an empty text sends no key at all and would leave the selected old text
    // standing, so the selection is deleted instead.
    if (_sText.isEmpty())
        QTest::keyClick(_pLineEdit, Qt::Key_Backspace);
    else
        QTest::keyClicks(_pLineEdit, _sText);
}

// QIcon has no comparison of its own, so icons are compared by their pixels at one fixed size.
QImage iconImage(const QIcon &_icon)
{
    return _icon.pixmap(16, 16).toImage();
}

// Reads the screen itself, so the picture holds what is really displayed, the OpenGL scene
// included. The widget must be a window: only then is geometry() in screen coordinates. The fixed
// format lets the tests read pixels alike on any screen depth.
QImage grabOnScreen(const QWidget &_widget)
{
    const QRect rect = _widget.geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

// These macros must stand at global scope, hence the closed namespace, and come before the types
// are used in test columns. Each one specialises a template for the type behind the alias, so the
// aliases need different signatures; two with the same one would clash.
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(DialogAction)
Q_DECLARE_METATYPE(ChooserAction)
Q_DECLARE_METATYPE(IniObstacle)

namespace
{

// What the user does to the field of one setting.
using FieldAction = std::function<void(QWidget *)>;

void clickCheckBox(QWidget *_pField)
{
    // On the box itself: the field is wider than its box and text.
    QTest::mouseClick(_pField, Qt::LeftButton, {}, QPoint(8, _pField->height() / 2));
}

// The count is captured by value, as the returned action runs long after the argument is gone. On
// a combo box each press moves one choice on: two presses take "Fit" from "Stretched to the page"
// to "Filling the page".
FieldAction pressDown(const int &_iTimes)
{
    return [_iTimes](QWidget *_pField) {
        for (int i = 0; i < _iTimes; ++i)
            QTest::keyClick(_pField, Qt::Key_Down);
    };
}

// Without the select-all, the digits would join the number already there. They arrive one by one,
// so for "3600" the field passes through 3, 36 and 360.
FieldAction typeNumber(const QString &_sNumber)
{
    return [_sNumber](QWidget *_pField) {
        QTest::keyClick(_pField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(_pField, _sNumber);
    };
}

// The texts a setting's row shows: a check box's own, or the label and then the choices.
QStringList rowTexts(const Pavona3F &_dialog, QWidget *_pField)
{
    // A check box carries its text itself and has no label beside it, so the search for a label is
    // skipped.
    if (const auto *pCheckBox = qobject_cast<QCheckBox *>(_pField))
        return {pCheckBox->text()};
    // A label belongs to the field it names as its buddy. For "Order" this gives "Order:", "By
    // name", "Shuffled"; for a spin box just its label, as it has no choices to list.
    QStringList listTexts;
    for (const QLabel *pLabel : _dialog.findChildren<QLabel *>())
        if (pLabel->buddy() == _pField)
            listTexts << pLabel->text();
    if (const auto *pComboBox = qobject_cast<QComboBox *>(_pField))
        for (int i = 0; i < pComboBox->count(); ++i)
            listTexts << pComboBox->itemText(i);
    return listTexts;
}

} // namespace

Q_DECLARE_METATYPE(FieldAction)

class TestDialog : public QObject
{
    Q_OBJECT

public slots:
    // A helper, not a test function: QTest runs private slots only.
    void slotPollModal();

private slots:
    void init();
    void cleanup();
    void quietTime_data();
    void quietTime();
    void cancelKeepsFile_data();
    void cancelKeepsFile();
    void browseOpensChooser_data();
    void browseOpensChooser();
    void keyboardOpensNothing_data();
    void keyboardOpensNothing();
    void layoutAndTexts();
    void folderHint_data();
    void folderHint();
    void titleLinesOutlined_data();
    void titleLinesOutlined();
    void unwritableSettings_data();
    void unwritableSettings();
    void settingRows_data();
    void settingRows();

private:
    void showDialog(Pavona3F &_dialog);
    // Every modal window that opens from now on goes to _handler once; without a handler it
    // is closed at once. Either way it is counted in iModals.
    void watchModals(const std::function<void(QWidget *)> &_handler = nullptr);

    // One folder for the whole run, removed with the test object. What one row puts there is still
    // there for the next, unlike the settings file, which init() removes.
    QTemporaryDir tmp;
    // A modal window runs its own event loop, so the click that opened it does not return to the
    // test. This timer still fires inside that loop and is what lets a test act on the window.
    QTimer modalPoll;
    std::function<void(QWidget *)> onModal;
    // Becomes null when the window is deleted, so a later window at the same address is not
    // mistaken for one already handled.
    QPointer<QWidget> pSeenModal;
    // Counts from zero in each row, as init() resets it. Message boxes and choosers count alike.
    int iModals = 0;
};

void TestDialog::slotPollModal()
{
    QWidget *pModal = QApplication::activeModalWidget();
    // Waits for a later tick if the window is not visible yet, and passes over the one already
    // handled, which may stay open for several ticks.
    if (!pModal || pModal == pSeenModal || !pModal->isVisible())
        return;
    // Noted and counted before the handler runs: the handler may end and destroy the window, after
    // which pModal could no longer be used.
    pSeenModal = pModal;
    ++iModals;
    if (onModal)
        onModal(pModal);
    else
        pModal->close();
}

// QTest calls this before each data row, not once per test function, so each row starts with no
// settings file, no handler and a count of zero.
void TestDialog::init()
{
    QVERIFY(tmp.isValid());
    // The two calls cover different leftovers: the first removes a file or a link, even one that
    // leads nowhere, the second a folder of that name, as unwritableSettings makes one. The call
    // that does not apply changes nothing.
    QFile::remove(iniPath());
    QDir(iniPath()).removeRecursively();
    iModals = 0;
    onModal = nullptr;
    pSeenModal = nullptr;
    // Since this runs for each row on the same objects, a plain connection would add up and call
    // the slot several times per tick.
    connect(&modalPoll, SIGNAL(timeout()), this, SLOT(slotPollModal()), Qt::UniqueConnection);
    modalPoll.start(20);
}

// Also runs after a failed row, so that its settings file does not reach the next one.
void TestDialog::cleanup()
{
    modalPoll.stop();
    // A handler set by a test refers to that test's local variables, which are gone by now.
    onModal = nullptr;
    QFile::remove(iniPath());
    QDir(iniPath()).removeRecursively();
}

// A check that fails here returns from this helper only; the calling test goes on, already marked
// as failed.
void TestDialog::showDialog(Pavona3F &_dialog)
{
    _dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&_dialog));
    // There is no window manager to give the new window the keyboard.
    _dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&_dialog));
    const DialogParts parts = partsOf(_dialog);
    // Checked once here, so the tests use these pointers without asking again.
    QVERIFY(parts.pBook && parts.pLineEdit && parts.pBrowse && parts.pOk && parts.pCancel);
}

// To be called before the step that opens the window, as that step may not return until the window
// is closed. The handler is copied, but what it captures by reference must outlive the step.
void TestDialog::watchModals(const std::function<void(QWidget *)> &_handler)
{
    onModal = _handler;
}

// Edits and sShown are names that quietTime turns into paths; sShown is what the preview holds
// just before confirming, not what is saved.
void TestDialog::quietTime_data()
{
    QTest::addColumn<QStringList>("listEdits");
    QTest::addColumn<int>("iWaitBeforeOk");
    QTest::addColumn<QString>("sShown");
    QTest::addColumn<DialogAction>("confirm");

    // Edits follow each other 300 ms apart; "old" is the folder the settings file held. The
    // preview shows the folder it holds when OK comes; OK saves the last text all the same.
    QTest::newRow("OK within the quiet time saves the new folder")
        << QStringList{"new"} << kBeforeQuietEndMs << "old" << clickOk();
    QTest::newRow("Enter within the quiet time saves the new folder")
        << QStringList{"new"} << kBeforeQuietEndMs << "old" << pressEnter();
    QTest::newRow("OK at once saves the new folder")
        << QStringList{"new"} << 0 << "old" << clickOk();
    QTest::newRow("OK after the quiet time saves the new folder")
        << QStringList{"new"} << kAfterQuietEndMs << "new" << clickOk();
    QTest::newRow("Enter after the quiet time saves the new folder")
        << QStringList{"new"} << kAfterQuietEndMs << "new" << pressEnter();
    // "newer" follows "new" after 300 ms and OK comes 250 ms later: at least 550 ms after the
    // first edit, but only 250 ms after the last. A quiet time counted from the first edit would
    // already show "new".
    QTest::newRow("each edit starts the quiet time afresh")
        << QStringList{"new", "newer"} << kBeforeQuietEndMs << "old" << clickOk();
    QTest::newRow("the last edit wins")
        << QStringList{"new", "newer"} << kAfterQuietEndMs << "newer" << clickOk();
    QTest::newRow("an emptied text is saved empty")
        << QStringList{""} << kAfterQuietEndMs << "" << clickOk();
    QTest::newRow("an emptied text confirmed at once is saved empty")
        << QStringList{""} << 0 << "old" << pressEnter();
    QTest::newRow("a folder that does not exist is saved unchecked")
        << QStringList{"missing"} << kAfterQuietEndMs << "missing" << clickOk();
}

void TestDialog::quietTime()
{
    QFETCH(QStringList, listEdits);
    QFETCH(int, iWaitBeforeOk);
    QFETCH(QString, sShown);
    QFETCH(DialogAction, confirm);
    // Names stand for folders below the temporary folder; "missing" is not among those made.
    const auto folder = [this](const QString &_sName) {
        // An empty name stays an empty text; joined like the others it would become the temporary
        // folder itself.
        return _sName.isEmpty() ? QString("") : tmp.path() + "/" + _sName;
    };
    for (const QString &sName : {"old", "new", "newer"})
        makeFolder(tmp, sName);
    // Written before the dialog is made, which must show this folder as soon as it is up.
    writeIni(folder("old"));
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    QCOMPARE(parts.pLineEdit->text(), folder("old"));
    QCOMPARE(parts.pBook->filePath(), folder("old"));

    QElapsedTimer sinceLastEdit;
    for (int i = 0; i < listEdits.size(); ++i) {
        if (i > 0)
            QTest::qWait(300);
        retype(parts.pLineEdit, folder(listEdits.at(i)));
        // Started after the typing, which takes time itself, so it counts from about the last key.
        // Each edit restarts it.
        sinceLastEdit.start();
    }
    QTest::qWait(iWaitBeforeOk);
    const qint64 iElapsed = sinceLastEdit.elapsed();
    // A 250 ms wait that really took 460 ms may or may not have met the end of the quiet time, so
    // the row is skipped rather than failed. A row that waits 800 ms has no upper limit.
    if (iWaitBeforeOk < kTooLateMs && iElapsed >= kTooLateMs)
        QSKIP("The machine stalled past the quiet time; this run cannot tell.");
    // The preview's quiet time stays as it was.
    QCOMPARE(parts.pBook->filePath(), folder(sShown));
    QCOMPARE(parts.pLineEdit->text(), folder(listEdits.last()));

    confirm(parts);
    QCOMPARE(savedFolder(), folder(listEdits.last()));
    // Confirming does not leave the preview behind: even where it still held "old" a moment ago,
    // it has the last text now.
    QCOMPARE(parts.pBook->filePath(), folder(listEdits.last()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Five ticks of the 20 ms poll, enough for a message box that opens late to be counted.
    QTest::qWait(100);
    QCOMPARE(iModals, 0);
}

void TestDialog::cancelKeepsFile_data()
{
    QTest::addColumn<DialogAction>("leave");
    // Without a file beforehand, the test shows that leaving the dialog does not create one.
    QTest::addColumn<bool>("bFileBefore");

    const DialogAction clickCancel = [](const DialogParts &_parts) {
        QTest::mouseClick(_parts.pCancel, Qt::LeftButton);
    };
    QTest::newRow("Cancel button") << clickCancel << true;
    // The lambda is wrapped by hand because a test column takes exactly its declared type, and a
    // bare lambda has a type of its own.
    QTest::newRow("Escape key") << DialogAction([](const DialogParts &_parts) {
        QTest::keyClick(_parts.pLineEdit, Qt::Key_Escape);
    }) << true;
    QTest::newRow("window closed")
        << DialogAction([](const DialogParts &_parts) { _parts.pDialog->close(); }) << true;
    QTest::newRow("Cancel button, no settings file") << clickCancel << false;
}

void TestDialog::cancelKeepsFile()
{
    QFETCH(DialogAction, leave);
    QFETCH(bool, bFileBefore);
    const QString sOld = makeFolder(tmp, "old");
    const QString sNew = makeFolder(tmp, "new");
    // A layout that QSettings would never write itself, so any rewrite shows.
    const QByteArray before = "; kept as it is\r\n[General]\r\nFilePath = " + sOld.toUtf8() +
                              "\r\n\r\n[Other]\r\nkey=value\r\n";
    if (bFileBefore)
        writeBytes(iniPath(), before);
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    retype(parts.pLineEdit, sNew);
    // Waits until the preview has the new folder, so leaving has a change to discard that has
    // already taken effect.
    QTRY_COMPARE(parts.pBook->filePath(), sNew);

    leave(parts);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Existence is checked apart from the content, since readBytes gives the same empty result for
    // a missing file.
    QCOMPARE(QFile::exists(iniPath()), bFileBefore);
    if (bFileBefore)
        QCOMPARE(readBytes(iniPath()), before);
    QCOMPARE(iModals, 0);
}

void TestDialog::browseOpensChooser_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<ChooserAction>("inChooser");
    // Whether the chosen folder reaches the line edit.
    QTest::addColumn<bool>("bTaken");

    // Typed variables turn the plain functions into the column's type; streamed as they are, they
    // would not match it.
    const ChooserAction choose = &chooseFolder;
    const ChooserAction cancel = &cancelChooser;
    QTest::newRow("left button, folder chosen") << Qt::LeftButton << choose << true;
    QTest::newRow("right button, folder chosen") << Qt::RightButton << choose << true;
    QTest::newRow("middle button, folder chosen") << Qt::MiddleButton << choose << true;
    QTest::newRow("left button, chooser cancelled") << Qt::LeftButton << cancel << false;
    QTest::newRow("right button, chooser cancelled") << Qt::RightButton << cancel << false;
    QTest::newRow("left button, chosen folder gone")
        << Qt::LeftButton << ChooserAction(&chooseVanishingFolder) << false;
}

void TestDialog::browseOpensChooser()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(ChooserAction, inChooser);
    QFETCH(bool, bTaken);
    const QString sStart = makeFolder(tmp, "start");
    // Made inside "start", because the chooser opens there and chooseFolder picks from the list it
    // shows.
    const QString sChosen = makeFolder(tmp, "start/chosen");
    writeIni(sStart);
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);

    QString sTitle;
    QString sStartShown;
    bool bDirsOnly = false;
    // Set before the mouse press, which returns only once the chooser is closed again.
    watchModals([&](QWidget *_pModal) {
        auto *pChooser = qobject_cast<QFileDialog *>(_pModal);
        // A window of another kind is closed so that the run does not hang; the title then stays
        // empty and the comparison below fails.
        if (!pChooser) {
            _pModal->close();
            return;
        }
        sTitle = pChooser->windowTitle();
        sStartShown = pChooser->directory().absolutePath();
        bDirsOnly = pChooser->testOption(QFileDialog::ShowDirsOnly);
        inChooser(pChooser, sChosen);
    });
    QSignalSpy clicked(parts.pBrowse, SIGNAL(clicked()));
    QTest::mousePress(parts.pBrowse, button);
    // The press alone has opened and finished the chooser, before any release, and the button must
    // not be left looking pressed.
    QVERIFY(!parts.pBrowse->isDown());
    QTest::mouseRelease(parts.pBrowse, button);

    // Looked at after the release, so it also shows that the release opens no second chooser and
    // that a vanished folder brings up no message.
    QCOMPARE(iModals, 1);
    QCOMPARE(sTitle, QString("Open image directory"));
    QCOMPARE(sStartShown, sStart);
    QVERIFY(bDirsOnly);
    // The ordinary click signal stays silent, even for the left button.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!parts.pBrowse->isDown());
    QVERIFY(dialog.isVisible());
    if (bTaken) {
        QCOMPARE(parts.pLineEdit->text(), sChosen);
        // Like a typed folder, it reaches the preview only after the quiet time.
        QCOMPARE(parts.pBook->filePath(), sStart);
        QTRY_COMPARE(parts.pBook->filePath(), sChosen);
    } else {
        // Waits out the quiet time, so that a late change to the preview would be seen too.
        QTest::qWait(kAfterQuietEndMs);
        QCOMPARE(parts.pLineEdit->text(), sStart);
        QCOMPARE(parts.pBook->filePath(), sStart);
    }
}

void TestDialog::keyboardOpensNothing_data()
{
    QTest::addColumn<Qt::Key>("key");

    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
}

void TestDialog::keyboardOpensNothing()
{
    QFETCH(Qt::Key, key);
    const QString sStart = makeFolder(tmp, "start");
    makeFolder(tmp, "start/other");
    writeIni(sStart);
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    parts.pBrowse->setFocus();
    QVERIFY(parts.pBrowse->hasFocus());

    QTest::keyClick(parts.pBrowse, key);
    // Ten ticks of the modal poll, time for a chooser to be noticed if one had opened.
    QTest::qWait(200);
    QCOMPARE(iModals, 0);
    // Return in a dialog can also press its default button; the open dialog and the unchanged
    // bytes below show that this did not happen either.
    QVERIFY(dialog.isVisible());
    QCOMPARE(parts.pLineEdit->text(), sStart);
    QCOMPARE(readBytes(iniPath()), "[General]\nFilePath=" + sStart.toUtf8() + "\n");
}

void TestDialog::layoutAndTexts()
{
    Pavona3F dialog;
    showDialog(dialog);
    QCOMPARE(dialog.logicalDpiY(), 96);
    const DialogParts parts = partsOf(dialog);

    // Fixed size, 20 % wider than the layout asks for.
    const QSize laidOut = dialog.layout()->totalSizeHint();
    // Multiplied before dividing, in whole numbers: a width of 333 gives 3996 / 10 = 399. With 12
    // / 10 worked out first, the factor would be 1.
    QCOMPARE(dialog.size(), QSize(laidOut.width() * 12 / 10, laidOut.height()));
    QCOMPARE(dialog.minimumSize(), dialog.size());
    QCOMPARE(dialog.maximumSize(), dialog.size());
    const QSize fixed = dialog.size();
    // Asks for a size outside the limits, which must not stick; the short wait gives the window
    // system time to answer.
    dialog.resize(fixed + QSize(100, 80));
    QTest::qWait(50);
    QCOMPARE(dialog.size(), fixed);

    QCOMPARE(dialog.windowTitle(), QString("Settings"));
    QVERIFY(!dialog.isModal());
    // Takes the first label in the line edit's parent, so a label added there ahead of this one
    // would be compared instead.
    const auto *pFolderLabel = parts.pLineEdit->parentWidget()->findChild<QLabel *>();
    QVERIFY(pFolderLabel);
    QCOMPARE(pFolderLabel->text(), QString("Image directory:"));
    QCOMPARE(parts.pBrowse->text(), QString("Browse..."));
    const QStyle *pStyle = QApplication::style();
    QCOMPARE(iconImage(parts.pBrowse->icon()),
             iconImage(pStyle->standardIcon(QStyle::SP_DirOpenIcon)));
    QCOMPARE(iconImage(parts.pOk->icon()),
             iconImage(pStyle->standardIcon(QStyle::SP_DialogOkButton)));
    QCOMPARE(iconImage(parts.pCancel->icon()),
             iconImage(pStyle->standardIcon(QStyle::SP_DialogCancelButton)));
    QCOMPARE(parts.pBook->cursor().shape(), Qt::BlankCursor);

    struct Line {
        QString sText;
        QString sFamily;
        int iWeight;
        int iPixelSize;
        Qt::Alignment alignment;
    };
    // Taken from a fresh font and a fresh label rather than written out, since the default family
    // depends on the machine.
    const QString sDefaultFamily = QFont().family();
    const Qt::Alignment defaultAlignment = QLabel().alignment();
    const Line lines[] = {
        {"Pavona", "Times new roman", QFont::Bold, 24, defaultAlignment},
        {"The Pavona developers", "Times new roman", QFont::Normal, 19, defaultAlignment},
        {"Makers of a quiet screen saver", sDefaultFamily, QFont::Normal, 13, defaultAlignment},
        {"Pictures on the pages of a book\nturning in OpenGL", sDefaultFamily, QFont::Normal, 13,
         Qt::AlignCenter},
        {"pavona@example.org", sDefaultFamily, QFont::Normal, 13, defaultAlignment},
    };
    // Direct children only, which leaves out labels nested deeper. They come in the order they
    // were created, and that order must match both the table above and the grid's rows.
    const QList<QLabel *> overlay =
        parts.pBook->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(overlay.size(), 5);
    const auto *pOverlayLayout = qobject_cast<QGridLayout *>(parts.pBook->layout());
    QVERIFY(pOverlayLayout);
    for (int i = 0; i < 5; ++i) {
        const QLabel *pLabel = overlay.at(i);
        QCOMPARE(pLabel->text(), lines[i].sText);
        QCOMPARE(pLabel->font().family(), lines[i].sFamily);
        QCOMPARE(pLabel->font().weight(), lines[i].iWeight);
        QCOMPARE(pLabel->font().pixelSize(), lines[i].iPixelSize);
        // The font above holds the size asked for; QFontInfo tells the size of the font really
        // used, which differs when the wanted size is not to be had.
        QCOMPARE(QFontInfo(pLabel->font()).pixelSize(), lines[i].iPixelSize);
        QCOMPARE(pLabel->alignment(), lines[i].alignment);
        QCOMPARE(pLabel->styleSheet(), QString("QLabel { color : white; }"));
        int iRow = -1, iColumn = -1, iRowSpan = 0, iColumnSpan = 0;
        // indexOf takes a pointer to a non-const widget; the label is not changed by it.
        const int iIndex = pOverlayLayout->indexOf(const_cast<QLabel *>(pLabel));
        pOverlayLayout->getItemPosition(iIndex, &iRow, &iColumn, &iRowSpan, &iColumnSpan);
        QCOMPARE(iRow, i);
        QCOMPARE(iColumn, 0);
        // This is the label's place within its cell, apart from the alignment of the text within
        // the label checked above.
        QCOMPARE(pOverlayLayout->itemAt(iIndex)->alignment(), Qt::AlignCenter);
    }

    // On screen the lines are white over the black scene: hiding them turns light pixels
    // inside each label dark.
    QTest::qWait(300);
    const QImage shown = grabOnScreen(dialog);
    Screenshot::save(shown, "dialog");
    for (QLabel *pLabel : overlay)
        pLabel->hide();
    // Time for the window to be painted again without the labels before the second picture is
    // taken.
    QTest::qWait(300);
    const QImage hidden = grabOnScreen(dialog);
    for (QLabel *pLabel : overlay) {
        // The picture covers just the dialog, so positions within the dialog are positions in the
        // picture.
        const QRect rect(pLabel->mapTo(&dialog, QPoint(0, 0)), pLabel->size());
        // A pixel counts if it is light with the label and dark without it. A light spot of the
        // scene itself would be light both times and is not counted.
        int iTextPixels = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qGray(shown.pixel(x, y)) > 200 && qGray(hidden.pixel(x, y)) < 40)
                    ++iTextPixels;
        QVERIFY2(iTextPixels > 20, qPrintable(pLabel->text()));
    }
}

void TestDialog::folderHint_data()
{
    // PICTURES holds a picture, NOTES only a text file, PICTURE is a picture file, ALBUMS a
    // picture in a sub-folder alone, MISSING is never made.
    QTest::addColumn<QString>("sFolder");
    // Typed into the line edit, or saved in the settings file before the dialog opens.
    QTest::addColumn<bool>("bTyped");
    // "Include sub-folders" as the dialog's check box is set.
    QTest::addColumn<bool>("bSubfolders");
    QTest::addColumn<QString>("sHint");
    const QString sNoFolder = "No such folder: the pages show numbers.";
    const QString sNoPictures = "No pictures in this folder: the pages show numbers.";
    QTest::newRow("folder with a picture") << "PICTURES" << true << false << "";
    QTest::newRow("folder without pictures") << "NOTES" << true << false << sNoPictures;
    QTest::newRow("missing folder") << "MISSING" << true << false << sNoFolder;
    QTest::newRow("a picture, not a folder") << "PICTURE" << true << false << sNoFolder;
    // The text is looked up as it stands: "~" is not turned into the home folder, so no such
    // folder is found.
    QTest::newRow("~/ keeps its meaning here") << "~/" << true << false << sNoFolder;
    QTest::newRow("emptied") << "" << true << false << "";
    QTest::newRow("saved folder missing") << "MISSING" << false << false << sNoFolder;
    QTest::newRow("saved folder with a picture") << "PICTURES" << false << false << "";
    QTest::newRow("picture in a sub-folder only") << "ALBUMS" << true << false << sNoPictures;
    QTest::newRow("picture in a sub-folder, sub-folders on") << "ALBUMS" << true << true << "";
    QTest::newRow("saved, sub-folders on") << "ALBUMS" << false << true << "";
}

void TestDialog::folderHint()
{
    QFETCH(QString, sFolder);
    QFETCH(bool, bTyped);
    QFETCH(bool, bSubfolders);
    QFETCH(QString, sHint);
    const QString sPictures = makeFolder(tmp, "pictures");
    const QString sAlbums = makeFolder(tmp, "albums");
    QVERIFY(QImage(QSize(30, 45), QImage::Format_RGB32)
                .save(makeFolder(tmp, "albums/2026") + "/blue.png"));
    QVERIFY(QImage(QSize(30, 45), QImage::Format_RGB32).save(sPictures + "/red.png"));
    const QString sNotes = makeFolder(tmp, "notes");
    writeBytes(sNotes + "/notes.txt", "no picture");
    // PICTURES must go before PICTURE, which is its beginning: the other way round it would become
    // ".../red.pngS". The paths put in are lower case where it matters, so the later replacements
    // do not touch them.
    sFolder.replace("PICTURES", sPictures)
        .replace("PICTURE", sPictures + "/red.png")
        .replace("NOTES", sNotes)
        .replace("ALBUMS", sAlbums)
        .replace("MISSING", tmp.path() + "/missing");
    // For a typed folder the dialog opens on "old", so the hint must come from the typing;
    // otherwise the folder under test is the saved one.
    writeIni(bTyped ? makeFolder(tmp, "old") : sFolder);
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    const auto *pHint = dialog.findChild<QLabel *>("folderHint");
    QVERIFY(pHint);
    // Taken before the hint can change, to show later that the hint does not make the dialog grow.
    const QSize size = dialog.size();
    dialog.findChild<QCheckBox *>("Subfolders")->setChecked(bSubfolders);
    if (bTyped)
        retype(parts.pLineEdit, sFolder);
    // Where no hint is expected, this may pass at once, before the folder has been looked at. The
    // wait and second comparison that follow are what prove such a row.
    QTRY_COMPARE_WITH_TIMEOUT(pHint->text(), sHint, 3000);
    QTest::qWait(kAfterQuietEndMs);
    QCOMPARE(pHint->text(), sHint);
    // Quiet and in its place: one line under the folder, the dialog as it was; the preview
    // gets the text as typed.
    QVERIFY(pHint->isVisible());
    QCOMPARE(pHint->wordWrap(), false);
    // The hint's top edge lies no higher than the line edit's bottom edge, both measured in the
    // dialog.
    QVERIFY(pHint->mapTo(&dialog, QPoint(0, 0)).y() >=
            parts.pLineEdit->mapTo(&dialog, QPoint(0, parts.pLineEdit->height())).y());
    QVERIFY(pHint->height() < 2 * pHint->fontMetrics().lineSpacing());
    // The whole sentence fits the label's width, so nothing of it is cut off.
    QVERIFY(pHint->fontMetrics().horizontalAdvance(sHint) <= pHint->width());
    QCOMPARE(dialog.size(), size);
    QCOMPARE(parts.pBook->filePath(), sFolder);
    // Grey on the window's grey, but there to read: glyph pixels apart from the background.
    const QImage screen = grabOnScreen(dialog);
    const QRect rect(pHint->mapTo(&dialog, QPoint(0, 0)), pHint->size());
    // Sampled 2 px in from the right end at mid-height, so the hint's text must not reach that
    // far.
    const int iBackground = qGray(screen.pixel(rect.right() - 2, rect.center().y()));
    int iGlyphPixels = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            iGlyphPixels += qAbs(qGray(screen.pixel(x, y)) - iBackground) > 40 ? 1 : 0;
    // Works both ways: a hint must leave more than 30 pixels clearly apart from the background,
    // and an empty one must not.
    QCOMPARE(iGlyphPixels > 30, !sHint.isEmpty());
    if (!sHint.isEmpty())
        Screenshot::save(screen, "dialog-folder-hint");
}

void TestDialog::titleLinesOutlined_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("white page") << QColor(Qt::white);
    QTest::newRow("black scene") << QColor(Qt::black);
    QTest::newRow("light photo") << QColor(230, 210, 170);
}

// Every title line of the preview, drawn as the dialog draws it over a plain background:
// light glyphs inside a dark rim, so that both show whatever lies beneath.
void TestDialog::titleLinesOutlined()
{
    QFETCH(QColor, background);
    Pavona3F dialog;
    // The labels belong to the dialog, which is never shown here; it serves only as the source of
    // the texts, fonts and styles.
    const QList<QLabel *> overlay =
        partsOf(dialog).pBook->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(overlay.size(), 5);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, background);
    page.setPalette(palette);
    auto *pLayout = new QVBoxLayout(&page);
    for (const QLabel *pTitle : overlay) {
        QVERIFY(pTitle->inherits("QtOutlinedLabel"));
        // A copy is drawn, because the originals lie over the book's scene and not over a plain
        // colour. The page owns the copies and deletes them.
        auto *pLabel = new QtOutlinedLabel(pTitle->text(), &page);
        pLabel->setStyleSheet(pTitle->styleSheet());
        pLabel->setFont(pTitle->font());
        pLabel->setAlignment(pTitle->alignment());
        pLayout->addWidget(pLabel, 0, Qt::AlignCenter);
    }
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QLabel *pLabel : page.findChildren<QLabel *>()) {
        const QRect rect = pLabel->geometry();
        // A glyph's edge: a light pixel beside a dark one.
        int iEdges = 0;
        // The loops keep 1 px inside the label, so the neighbours to the right and below are
        // inside it too. On the white page the dark pixels can only come from the rim, on the
        // black one the light ones only from the glyphs.
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x = rect.left() + 1; x < rect.right(); ++x)
                if (qGray(image.pixel(x, y)) > 200 &&
                    (qGray(image.pixel(x + 1, y)) < 60 || qGray(image.pixel(x, y + 1)) < 60))
                    ++iEdges;
        QVERIFY2(iEdges > 20, qPrintable(pLabel->text()));
    }
    Screenshot::save(image, "title-lines-" + QString(QTest::currentDataTag()).replace(' ', '-'));
}

void TestDialog::unwritableSettings_data()
{
    // Each obstacle comes with its own way of removal, so the same dialog can be tried again
    // afterwards. sReason is a piece of the message the user must see.
    QTest::addColumn<IniObstacle>("block");
    QTest::addColumn<IniObstacle>("unblock");
    QTest::addColumn<QString>("sReason");

    // As root, file permissions stop no write; these stop it all the same.
    QTest::newRow("a folder named Pavona.ini")
        << IniObstacle([](const QTemporaryDir &) { return QDir().mkpath(iniPath()); })
        << IniObstacle([](const QTemporaryDir &) { return QDir(iniPath()).removeRecursively(); })
        << "directory";
    QTest::newRow("a link into a missing folder") << IniObstacle([](const QTemporaryDir &_tmp) {
        // The link needs its own folder to exist; what is missing is the folder it points into, so
        // opening the file for writing fails.
        return QDir().mkpath(QFileInfo(iniPath()).absolutePath()) &&
               QFile::link(_tmp.path() + "/missing/Pavona.ini", iniPath());
    }) << IniObstacle([](const QTemporaryDir &) { return QFile::remove(iniPath()); })
                                                  << "No such file or directory";
    QTest::newRow("a configuration folder under a file")
        << IniObstacle([](const QTemporaryDir &_tmp) {
               // No folder can be made beneath a plain file. With the configuration folder moved
               // there, iniPath() names a place that cannot exist until the file is removed.
               writeBytes(_tmp.path() + "/file", "not a folder");
               qputenv("XDG_CONFIG_HOME", (_tmp.path() + "/file/config").toUtf8());
               // writeBytes returns nothing, so the file's existence tells whether the obstacle is
               // in place.
               return QFile::exists(_tmp.path() + "/file");
           })
        << IniObstacle(
               [](const QTemporaryDir &_tmp) { return QFile::remove(_tmp.path() + "/file"); })
        << "does not exist";
}

void TestDialog::unwritableSettings()
{
    QFETCH(IniObstacle, block);
    QFETCH(IniObstacle, unblock);
    QFETCH(QString, sReason);
    // Read before block() runs, as one of the obstacles changes it.
    const QByteArray sConfigHome = qgetenv("XDG_CONFIG_HOME");
    QVERIFY(block(tmp));
    const QString sNew = makeFolder(tmp, "new");
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    retype(parts.pLineEdit, sNew);
    QTRY_COMPARE(parts.pBook->filePath(), sNew);

    QString sMessage;
    QString sTitle;
    // The message box holds up the click on OK until it is closed, so its texts are read here,
    // while it is open. Return presses its default button.
    watchModals([&](QWidget *_pModal) {
        auto *pBox = qobject_cast<QMessageBox *>(_pModal);
        // Another kind of window leaves both texts empty, and the checks after the click fail.
        if (pBox) {
            sMessage = pBox->text();
            sTitle = pBox->windowTitle();
        }
        QTest::keyClick(_pModal, Qt::Key_Return);
    });
    QTest::mouseClick(parts.pOk, Qt::LeftButton);
    QCOMPARE(iModals, 1);
    QVERIFY2(sMessage.contains(QDir::toNativeSeparators(iniPath())), qPrintable(sMessage));
    QVERIFY2(sMessage.contains(sReason, Qt::CaseInsensitive), qPrintable(sMessage));
    QCOMPARE(sTitle, QString("Settings"));
    // A failed save keeps the dialog open with what was typed, so the user loses nothing.
    QVERIFY(dialog.isVisible());
    QCOMPARE(parts.pBook->filePath(), sNew);

    // Once the obstacle is gone, OK saves and closes without a word.
    QVERIFY(unblock(tmp));
    QTest::mouseClick(parts.pOk, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(savedFolder(), sNew);
    // Restored only now, because savedFolder() above must still look in the changed configuration
    // folder; cleanup() then works on the usual path again.
    qputenv("XDG_CONFIG_HOME", sConfigHome);
    QTest::qWait(100);
    // Still the one message from the first try: the second OK brought up none.
    QCOMPARE(iModals, 1);
}

// Each setting's row, as the user sees and uses it: its texts, the preview taking the change,
// and OK writing that setting alone beside the folder, or Cancel writing nothing.
void TestDialog::settingRows_data()
{
    QTest::addColumn<QString>("sKey");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<FieldAction>("change");
    QTest::addColumn<QString>("sWritten");
    struct Row {
        const char *pName;
        QString sKey;
        QStringList listTexts;
        FieldAction change;
        QString sWritten;
    };
    const QStringList listFit{"Pictures:", "Stretched to the page", "Whole, on a white page",
                              "Filling the page"};
    const Row vRows[] = {
        {"sub-folders", "Subfolders", {"Include sub-folders"}, clickCheckBox, "true"},
        {"order", "Order", {"Order:", "By name", "Shuffled"}, pressDown(1), "shuffle"},
        {"seconds", "SecondsPerTurn", {"Seconds per turn:"}, typeNumber("30"), "30"},
        {"seconds, highest", "SecondsPerTurn", {"Seconds per turn:"}, typeNumber("3600"), "3600"},
        {"seconds, lowest", "SecondsPerTurn", {"Seconds per turn:"}, typeNumber("2"), "2"},
        {"fit whole", "Fit", listFit, pressDown(1), "whole"},
        {"fit fill", "Fit", listFit, pressDown(2), "fill"},
        {"all formats", "AllFormats", {"All picture formats"}, clickCheckBox, "true"},
        {"all screens", "AllScreens", {"A book on every screen"}, clickCheckBox, "true"},
    };
    // Nine rows become 18 tests, named like "order, OK" and "order, Cancel". An empty sWritten
    // marks the Cancel half.
    for (const Row &row : vRows) {
        QTest::addRow("%s, OK", row.pName)
            << row.sKey << row.listTexts << row.change << row.sWritten;
        // Cancel: nothing is written.
        QTest::addRow("%s, Cancel", row.pName)
            << row.sKey << row.listTexts << row.change << QString();
    }
}

void TestDialog::settingRows()
{
    QFETCH(QString, sKey);
    QFETCH(QStringList, texts);
    QFETCH(FieldAction, change);
    QFETCH(QString, sWritten);
    const QString sFolder = makeFolder(tmp, "pictures");
    writeIni(sFolder);
    const QByteArray before = readBytes(iniPath());
    Pavona3F dialog;
    showDialog(dialog);
    const DialogParts parts = partsOf(dialog);
    // A field's object name is also its key in the settings file, so one string finds the widget,
    // its entry in SaverSettings::rows() and the saved value.
    auto *pField = dialog.findChild<QWidget *>(sKey);
    QVERIFY(pField);
    QCOMPARE(rowTexts(dialog, pField), texts);
    const SaverSettings settingsBefore = parts.pBook->saverSettings();
    // The preview starts out with what the file says, defaults filled in, which makes it a sound
    // base for the comparisons below.
    QCOMPARE(settingsBefore, SettingsFile::read(iniPath()));

    pField->setFocus();
    change(pField);
    // The preview has it at once; only this setting differs.
    QVERIFY(parts.pBook->saverSettings() != settingsBefore);
    // Walks through all settings the program knows, so a field wired to the wrong setting, or to
    // two, shows up here.
    const std::vector<SaverSettings::Row> &vRows = SaverSettings::rows();
    for (const SaverSettings::Row &row : vRows)
        if (row.sKey != sKey)
            QCOMPARE(row.get(parts.pBook->saverSettings()), row.get(settingsBefore));

    QTest::mouseClick(sWritten.isEmpty() ? parts.pCancel : parts.pOk, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    if (sWritten.isEmpty()) {
        QCOMPARE(readBytes(iniPath()), before);
        return;
    }
    const QSettings settings(iniPath(), QSettings::IniFormat);
    QCOMPARE(settings.value("FilePath").toString(), sFolder);
    QVERIFY2(settings.value(sKey).toString() == sWritten, readBytes(iniPath()).constData());
    // Settings left at their defaults are not written: the file has the folder and the changed key
    // and nothing else. Both lists are sorted, so the order in the file does not matter.
    QStringList listExpected{"FilePath", sKey};
    QStringList listKeys = settings.allKeys();
    listExpected.sort();
    listKeys.sort();
    QCOMPARE(listKeys, listExpected);
}

int main(int argc, char *argv[])
{
    int iExitCode = 0;
    // When this returns true, the exit code is already set and the process ends without making an
    // application or running a test here.
    if (OwnFolder::runCopy(argv, iExitCode))
        return iExitCode;
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("Pavona");
    // Made after the application, which its timer and the dialogs need, and destroyed before it.
    TestDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog.moc"
