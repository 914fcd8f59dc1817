#pragma once

#include <QObject>

class QWidget;

// Hands a cover's key presses, mouse-button presses and mouse moves to the saver's window, so
// that input on any screen ends the saver by the saver's own rules, with one count of mouse
// movements for all screens.
class SaverInputForwarder : public QObject
{
    Q_OBJECT

public:
    // Watches _cover, which owns the forwarder; _saver outlives the covers.
    SaverInputForwarder(QWidget &_cover, QWidget &_saver);

protected:
    bool eventFilter(QObject *_pWatched, QEvent *_pEvent) override;

private:
    QWidget &saver;
};
