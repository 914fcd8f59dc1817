#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class QOpenGLWidget;

// Shows an OpenGL view's frames straight in its top-level's native window: the view's own
// context is made current on that window and swapped there, so that a frame costs its own
// drawing, without the view's framebuffer object and the backing store's composition of it.
// One context, one set of textures and buffers, nothing of its own to release. Only for a view
// that fills its window alone, where what shows is the same as Qt's composition gives. Qt's
// own path still paints resizes and re-shows, fresh, at once, and the tick after an expose,
// whose composition shows the framebuffer object again; the frames in between come from here.
class DirectFrames : public QObject
{
    Q_OBJECT

public:
    // Before the view's window is made: the window and the view's context get the formats
    // that these frames need.
    explicit DirectFrames(QOpenGLWidget &_view);

    // Draws one frame, _draw, in the view's window and shows it. False when the window cannot
    // take it now (not shown or exposed, the view's context not made yet) or never (a
    // drawable that the context does not fit); the caller then asks Qt for the frame instead.
    // On the GUI thread only, as every widget paint is.
    bool present(const std::function<void()> &_draw);
    // Qt's path has drawn the view's frame into its framebuffer object.
    void notePainted()
    {
        bAhead = false;
        bExposedBehind = false;
    }
    // An expose has shown the framebuffer object again while it was behind the window: the
    // next frame goes through Qt's path, even where the scene has not moved.
    bool isExposedBehind() const { return bExposedBehind; }

protected:
    bool eventFilter(QObject *_pWatched, QEvent *_pEvent) override;

private:
    void prepareFormats();
    QWindow *drawableWindow() const;
    // Whether the window's drawable, current, has the depth buffer that the frames use.
    static bool hasDepth();

    QOpenGLWidget &view;
    // A drawable that the context does not fit is not tried again.
    bool bRefused = false;
    bool bDepthChecked = false;
    // Said once, in the category pavona.frames, when the first frame goes straight.
    bool bShownOnce = false;
    // A frame has gone straight since Qt's last paint, so the framebuffer object is behind.
    bool bAhead = false;
    bool bExposedBehind = false;
    // The window whose exposes are watched; Qt makes it anew with a new top-level.
    QPointer<QWindow> pWatched;
};
