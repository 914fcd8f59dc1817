#include "QtButtonDirOpen.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStyle>

QtButtonDirOpen::QtButtonDirOpen(const QString &_sCaption, QLineEdit *_pLineEdit, QWidget *parent)
    : QPushButton(parent), sCaption(_sCaption), pLineEdit(_pLineEdit)
{
    setText("Browse...");
    setIcon(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
}

void QtButtonDirOpen::mousePressEvent(QMouseEvent *)
{
    // The press is not passed on: the button never looks pressed and never clicks, so the
    // keyboard, which only clicks, opens nothing.
    const QString sChosen = QFileDialog::getExistingDirectory(this, sCaption, pLineEdit->text(),
                                                              QFileDialog::ShowDirsOnly);
    if (sChosen.isEmpty() || !QDir(sChosen).exists())
        return;
    pLineEdit->setText(sChosen);
}
