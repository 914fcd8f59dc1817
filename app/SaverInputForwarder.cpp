/*
 * Passes a cover's key presses, button presses and mouse moves to the saver's window, and leaves
 * other events to the cover.
 */
#include "SaverInputForwarder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

SaverInputForwarder::SaverInputForwarder(QWidget &_cover, QWidget &_saver)
    : QObject(&_cover), saver(_saver)
{
    _cover.installEventFilter(this);
}

bool SaverInputForwarder::eventFilter(QObject *, QEvent *_pEvent)
{
    switch (_pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    // A widget takes a double click as a press.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        QCoreApplication::sendEvent(&saver, _pEvent);
        // Ends the event here whatever the saver did with it, so the cover does not handle it too.
        return true;
    default:
        return false;
    }
}
