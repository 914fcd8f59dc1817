#pragma once

#include <QDialog>

class QtBook;

// The settings dialog: a live preview of the book and the image folder.
class Pavona3F : public QDialog
{
    Q_OBJECT

public:
    explicit Pavona3F(QWidget *parent = nullptr);

private:
    QtBook *pBook = nullptr;
};
