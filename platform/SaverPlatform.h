#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

class QByteArray;
class QStringList;
class QWidget;

// The few services of the host system that a screen saver needs and Qt does not offer.
// One backend per window system implements them.
class SaverPlatform
{
public:
    // Asks Qt for the system's desktop OpenGL, which the book's fixed-function drawing needs.
    // Call before the application object exists.
    static void useDesktopOpenGL();
    // Whether screen-saver daemons start the program with command lines of their own ("--root",
    // "--window-id", ...), as on the Linux desktops; Windows starts it with its own modes only.
    static bool hasSaverDaemons();
    // Tells the system (and other processes) whether a screen saver is running.
    static void setScreenSaverRunning(const bool &_bRunning);
    // Whether _iHost names an existing native window.
    static bool hostExists(const qintptr &_iHost);
    // Makes the view's native window a child of the host and gives it the host's client area,
    // once; later changes of the host's size are not followed. False when the view is not the
    // host's child afterwards (the host went meanwhile, or cannot hold a drawn window): shown,
    // it would be a window of its own that nothing ends.
    static bool embedIntoHost(QWidget &_view, const qintptr &_iHost);
    // Whether a native message to the view means that its host is gone or that the system
    // asks it to close.
    static bool isCloseMessage(const QByteArray &_sEventType, void *_pMessage,
                               const QWidget &_view);
    // Native errors about windows that went away (a destroyed host) are expected; keeps them
    // from being printed. Call once after the application object exists.
    static void silenceNativeErrors();
    // While the returned object lives, the system's requests to end the program (termination
    // signals) close every window and end the event loop, as a close by the user does. Call
    // once the application object exists; may give null where there is nothing to watch.
    static std::unique_ptr<QObject> endOnTerminationRequests();
    // Keeps the embedded _view the size of its host _iHost when the host changes size, as a
    // daemon's window does with the screen. The watch belongs to _view.
    static void followHostSize(QWidget &_view, const qintptr &_iHost);
    // The name endings, lower case and without the dot, of the pictures that the system's own
    // decoders read, as they are installed now: on Windows those of WIC, read by an image
    // reader of ours; none where Qt's image readers are all there are.
    static QStringList systemPictureSuffixes();
};
