#include "QtWidgetGL.h"

#include "DirectFrames.h"

#include <QColor>
#include <QCursor>
#include <QOpenGLContext>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

namespace
{
constexpr int kRepaintIntervalMs = 40;
constexpr double kStereoHalfAngle = 0.01;
// The frustum at the near plane: one unit across, as high as the view's shape makes it.
constexpr double kFrustumWidth = 1.0;
constexpr double kNear = 1.0;
constexpr double kFar = 10000.0;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The view's height over its width; an empty view has none, and a square keeps the matrix
// finite.
double shapeOf(const QWidget &_view)
{
    return (_view.width() > 0 && _view.height() > 0)
               ? double(_view.height()) / double(_view.width())
               : 1.0;
}
} // namespace

QtWidgetGL::QtWidgetGL(QWidget *parent)
    : QOpenGLWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setCursor(QCursor(Qt::BlankCursor));
    setAttribute(Qt::WA_MouseTracking, true);
    auto *pTimer = new QTimer(this);
    connect(pTimer, SIGNAL(timeout()), this, SLOT(slotTimer()));
    pTimer->start(kRepaintIntervalMs);
}

QtWidgetGL::~QtWidgetGL()
{
    // The context outlives this part of the view, which its end must not call back into.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

QSize QtWidgetGL::sizeHint() const
{
    return QSize(2 * logicalDpiX(), 2 * logicalDpiY());
}

void QtWidgetGL::setColor(const QColor &_color)
{
    const QRgb rgb = _color.rgb();
    glColor3d(qRed(rgb) / 255.0, qGreen(rgb) / 255.0, qBlue(rgb) / 255.0);
}

void QtWidgetGL::setTurning(const bool &_bOn)
{
    bTurning = _bOn;
}

void QtWidgetGL::setStereo(const bool &_bOn)
{
    bStereo = _bOn;
}

void QtWidgetGL::setDistance(const double &_dDistance)
{
    dDistance = _dDistance;
}

void QtWidgetGL::setDirectFrames(const bool &_bOn)
{
    if (_bOn == hasDirectFrames())
        return;
    delete pDirectFrames;
    pDirectFrames = _bOn ? new DirectFrames(*this) : nullptr;
}

void QtWidgetGL::initializeGL()
{
    // Emitted on the GUI thread, so the slot runs at once, before the context goes.
    connect(context(), SIGNAL(aboutToBeDestroyed()), this, SLOT(slotContextEnds()));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
}

void QtWidgetGL::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
}

void QtWidgetGL::paintGL()
{
    drawFrame();
    if (pDirectFrames)
        pDirectFrames->notePainted();
}

void QtWidgetGL::drawFrame()
{
    applyProjection();
    if (bStereo)
        drawAnaglyph();
    else
        drawNormal();
    glFlush();
    if (bTurning)
        dAngle += dAngleStep;
    emit drawEvent();
}

void QtWidgetGL::applyProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double a = kFrustumWidth * shapeOf(*this);
    const double b = -0.5 * a;
    glFrustum(-0.5 * kFrustumWidth, 0.5 * kFrustumWidth, b, a + b, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
}

QPointF QtWidgetGL::devicePosition(const SpaceVector &_v) const
{
    // The scene's turning, then the camera: to the right, up, and towards the viewer.
    SpaceVector vScene(_v);
    vScene.rotate(SpaceVector(0.0, 0.0, 1.0), -dAngle * kRadiansPerDegree);
    SpaceVector vCamera(vEye);
    vCamera.scale(dDistance);
    vCamera.add(vCenter);
    SpaceVector vFromCamera;
    vFromCamera.setDifference(vScene, vCamera);
    SpaceVector vUp;
    vUp.setCross(vEye, vRight);
    const double dDepth = -vFromCamera.dot(vEye) / kNear;
    // At the near plane, in units of the frustum's half width and half height.
    const double dX = vFromCamera.dot(vRight) / dDepth / (0.5 * kFrustumWidth);
    const double dY = vFromCamera.dot(vUp) / dDepth / (0.5 * kFrustumWidth * shapeOf(*this));
    const double dRatio = devicePixelRatioF();
    return QPointF(0.5 * (dX + 1.0) * width() * dRatio, 0.5 * (dY + 1.0) * height() * dRatio);
}

void QtWidgetGL::applyCamera(const SpaceVector &_vEye, const SpaceVector &_vRight)
{
    SpaceVector vUp;
    vUp.setCross(_vEye, _vRight);
    const GLdouble matrix[16] = {
        _vRight.x(), vUp.x(), _vEye.x(), 0.0, //
        _vRight.y(), vUp.y(), _vEye.y(), 0.0, //
        _vRight.z(), vUp.z(), _vEye.z(), 0.0, //
        0.0,         0.0,     0.0,       1.0,
    };
    glLoadIdentity();
    glMultMatrixd(matrix);
    glTranslated(-vCenter.x() - _vEye.x() * dDistance, -vCenter.y() - _vEye.y() * dDistance,
                 -vCenter.z() - _vEye.z() * dDistance);
}

void QtWidgetGL::drawNormal()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyCamera(vEye, vRight);
    glRotated(dAngle, 0.0, 0.0, 1.0);
    drawScene();
}

void QtWidgetGL::drawAnaglyph()
{
    glEnable(GL_BLEND);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SpaceVector vStereoEye(vEye);
    SpaceVector vStereoRight(vRight);
    vStereoEye.rotate(vStereoAxis, -kStereoHalfAngle);
    vStereoRight.rotate(vStereoAxis, -kStereoHalfAngle);
    applyCamera(vStereoEye, vStereoRight);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glRotated(dAngle, 0.0, 0.0, 1.0);
    drawScene();

    vStereoEye.rotate(vStereoAxis, 2.0 * kStereoHalfAngle);
    vStereoRight.rotate(vStereoAxis, 2.0 * kStereoHalfAngle);
    glClear(GL_DEPTH_BUFFER_BIT);
    applyCamera(vStereoEye, vStereoRight);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    glRotated(dAngle, 0.0, 0.0, 1.0);
    drawScene();

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
}

void QtWidgetGL::slotTimer()
{
    // Composing an unchanged frame costs as much as drawing it; a view that would not be
    // painted now does not count a frame either.
    const bool bShowAgain = pDirectFrames && pDirectFrames->isExposedBehind();
    if (!bTurning && !bShowAgain && isOnScreen() && isNextFrameStill()) {
        // A drawn frame runs the scene once per pass, twice in stereo; a still one counts
        // as many, so that the schedule in ticks is the same whether a tick draws or not.
        const int iPasses = bStereo ? 2 : 1;
        for (int i = 0; i < iPasses; ++i)
            countStillFrame();
    } else
        requestFrame();
}

void QtWidgetGL::requestFrame()
{
    if (!pDirectFrames || !pDirectFrames->present([this] { drawFrame(); }))
        update();
}

void QtWidgetGL::slotContextEnds()
{
    makeCurrent();
    releaseGL();
    doneCurrent();
}

bool QtWidgetGL::isOnScreen() const
{
    const QWindow *pWindow = window()->windowHandle();
    return isVisible() && pWindow && pWindow->isExposed();
}
