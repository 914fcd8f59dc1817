#pragma once

#include <QLabel>

// A label whose text has a thin dark outline, so that light text reads on a white page, on a
// photo and on black alike. The text, font and place are the plain label's.
class QtOutlinedLabel : public QLabel
{
    Q_OBJECT

public:
    QtOutlinedLabel(const QString &_sText, QWidget *_pParent);

protected:
    void paintEvent(QPaintEvent *_pEvent) override;
};
