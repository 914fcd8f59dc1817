#pragma once

#include <QDialog>
#include <QString>

class QtBook;
class QTimer;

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

private:
    QWidget *createPreviewBox();
    QWidget *createFolderBox();
    QWidget *createButtonBox();
    void fixSize();
    void createOverlay();

    QString sLineEditDir;
    QtBook *pBook = nullptr;
    QTimer *pLineEditTimer = nullptr;
};
