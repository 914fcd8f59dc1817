#pragma once

#include <QPushButton>
#include <QString>

class QLineEdit;

// "Browse..." beside a folder line edit: a press of any mouse button opens the folder
// chooser, which starts at the line edit's folder and puts the chosen folder back into it.
class QtButtonDirOpen : public QPushButton
{
    Q_OBJECT

public:
    QtButtonDirOpen(const QString &_sCaption, QLineEdit *_pLineEdit, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString sCaption;
    QLineEdit *pLineEdit = nullptr;
};
