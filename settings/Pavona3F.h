#pragma once

#include "book/pictures/PictureFolder.h"
#include "settings/model/SaverSettings.h"

#include <QDialog>
#include <QString>

class QLabel;
class QtBook;
class QTimer;
template <typename T> class QFutureWatcher;

// The settings dialog: a live preview of the book with the program's name over it, and the
// image folder, which reaches the preview once its text has been quiet for 500 ms and is
// saved on OK, also when OK comes sooner.
class Pavona3F : public QDialog
{
    Q_OBJECT

public:
    explicit Pavona3F(QWidget *parent = nullptr);
    ~Pavona3F() override;

private slots:
    void slotLineEditDir(const QString &_sFilePath);
    void slotLineEditTimer();
    void slotOk();
    void slotFolderHint();

private:
    QWidget *createPreviewBox();
    QWidget *createFolderBox();
    QWidget *createButtonBox();
    void fixSize();
    void createOverlay();
    QWidget *createFolderHint(QWidget *_pParent);
    // One row for each of SaverSettings::rows(), two to a line so that the window stays low.
    QLayout *createSettingRows(QWidget *_pParent);
    // The field of _row, showing the preview's value and handing it each change.
    QWidget *createSettingField(const SaverSettings::Row &_row, QWidget *_pParent);
    void takeSetting(const SaverSettings::Row &_row, const int &_iValue);
    // Has the preview's folder, with its sub-folders and formats, looked at for the hint.
    void checkFolder();
    void startFolderCheck();

    QString sLineEditDir;
    QtBook *pBook = nullptr;
    QTimer *pLineEditTimer = nullptr;
    // The line under the folder row, and the look at the disk behind it: one at a time, the
    // latest text checked once the one before has answered.
    QLabel *pLabelHint = nullptr;
    QFutureWatcher<QString> *pHintWatcher = nullptr;
    PictureFolder::Scope scopeHint;
    PictureFolder::Scope scopeChecked;
};
