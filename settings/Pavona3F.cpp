#include "Pavona3F.h"

#include "book/QtBook.h"

#include <QGridLayout>

Pavona3F::Pavona3F(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Settings");
    pBook = new QtBook(this);
    auto *pLayout = new QGridLayout(this);
    pLayout->addWidget(pBook, 0, 0);
}
