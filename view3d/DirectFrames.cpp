#include "DirectFrames.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>

namespace
{
constexpr int kDepthBits = 24;
// Which way the frames go, for whoever asks through Qt's logging rules ("pavona.frames.debug").
Q_LOGGING_CATEGORY(lcFrames, "pavona.frames", QtWarningMsg)
} // namespace

DirectFrames::DirectFrames(QOpenGLWidget &_view) : QObject(&_view), view(_view)
{
    if (!view.testAttribute(Qt::WA_WState_Created))
        prepareFormats();
}

void DirectFrames::prepareFormats()
{
    // The frames drawn in the window need a depth buffer there, which Qt's composition does
    // not; and the view's context must fit the window's drawable, so both take one format.
    // A widget's window takes the default format when it is made: it is made now, and the
    // default is left as it was.
    const QSurfaceFormat formatDefault = QSurfaceFormat::defaultFormat();
    QSurfaceFormat formatWindow = view.format();
    formatWindow.setDepthBufferSize(std::max(formatWindow.depthBufferSize(), kDepthBits));
    view.setFormat(formatWindow);
    QSurfaceFormat::setDefaultFormat(formatWindow);
    view.winId();
    QSurfaceFormat::setDefaultFormat(formatDefault);
}

QWindow *DirectFrames::drawableWindow() const
{
    // The view must be its window's only content, so the window is its own.
    if (!view.isWindow() || !view.isVisible())
        return nullptr;
    QWindow *pWindow = view.windowHandle();
    if (!pWindow || !pWindow->isExposed() || !pWindow->supportsOpenGL())
        return nullptr;
    return pWindow;
}

bool DirectFrames::hasDepth()
{
    GLint iDepthBits = 0;
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_DEPTH_BITS, &iDepthBits);
    return iDepthBits > 0;
}

bool DirectFrames::present(const std::function<void()> &_draw)
{
    if (bRefused || bExposedBehind)
        return false;
    QWindow *pWindow = drawableWindow();
    QOpenGLContext *pContext = view.context();
    // Before Qt's first paint the view has no context, nor its state.
    if (!pWindow || !pContext || !pContext->isValid())
        return false;
    if (!pContext->makeCurrent(pWindow)) {
        // Not this context's kind of drawable: Qt's path draws from now on.
        bRefused = true;
        qCDebug(lcFrames, "frames go through Qt's composition: the window's drawable does not "
                          "take the view's context");
        return false;
    }
    QOpenGLFunctions &gl = *pContext->functions();
    if (!bDepthChecked) {
        bDepthChecked = true;
        bRefused = !hasDepth();
    }
    if (bRefused) {
        pContext->doneCurrent();
        qCDebug(lcFrames, "frames go through Qt's composition: the window has no depth buffer");
        return false;
    }
    // The view's framebuffer object stays bound between its paints; the view binds it again
    // whenever it makes its context current.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, pContext->defaultFramebufferObject());
    const qreal dRatio = pWindow->devicePixelRatio();
    gl.glViewport(0, 0, qRound(pWindow->width() * dRatio), qRound(pWindow->height() * dRatio));
    if (pWatched != pWindow) {
        if (pWatched)
            pWatched->removeEventFilter(this);
        pWatched = pWindow;
        pWindow->installEventFilter(this);
    }
    _draw();
    pContext->swapBuffers(pWindow);
    bAhead = true;
    // Nothing stays current on the window between frames: the window may go at any time.
    pContext->doneCurrent();
    if (!bShownOnce) {
        bShownOnce = true;
        qCDebug(lcFrames, "frames go straight to the window");
    }
    return true;
}

bool DirectFrames::eventFilter(QObject *_pWatched, QEvent *_pEvent)
{
    // The next tick draws through Qt's path. A paint from here could come inside a frame
    // being drawn, as some systems expose a window while it is swapped.
    if (_pEvent->type() == QEvent::Expose && bAhead)
        bExposedBehind = true;
    return QObject::eventFilter(_pWatched, _pEvent);
}
