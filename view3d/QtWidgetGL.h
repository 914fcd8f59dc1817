#pragma once

#include "SpaceVector.h"

#include <QOpenGLWidget>
#include <QPointF>

class DirectFrames;

class QColor;

// Abstract OpenGL view: projection, camera, 40 ms repaint timer and two optional
// switches (steady turning, two-pass colour-mask stereo). Subclasses draw in drawScene().
class QtWidgetGL : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit QtWidgetGL(QWidget *parent = nullptr);
    ~QtWidgetGL() override;

    QSize sizeHint() const override;

    void setColor(const QColor &_color);
    bool isTurning() const { return bTurning; }
    void setTurning(const bool &_bOn);
    bool isStereo() const { return bStereo; }
    void setStereo(const bool &_bOn);
    // Unused by the program, and part of the view's interface by design, as the switches are.
    void setDistance(const double &_dDistance);
    // Where the point _v of the scene appears in the view, in device pixels from the lower
    // left corner, through the projection and the camera of the next frame.
    QPointF devicePosition(const SpaceVector &_v) const;
    // Whether the frames between exposes go straight to the view's own window instead of
    // through the widget's composition; only for a view that fills its window alone, never
    // under other widgets or beside them.
    void setDirectFrames(const bool &_bOn);
    bool hasDirectFrames() const { return pDirectFrames != nullptr; }

signals:
    void drawEvent();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    // Called with frustum, camera and scene rotation loaded, depth test on and the
    // depth buffer cleared. Need not restore the model-view matrix.
    virtual void drawScene() = 0;
    // True when the next frame would show exactly what is on screen already. Such a tick is
    // not drawn; countStillFrame() counts it instead, once for every pass it would have drawn.
    virtual bool isNextFrameStill() const { return false; }
    virtual void countStillFrame() {}
    // Frees what lives in the view's OpenGL context, which is current. Qt makes a new context
    // when the view moves to another top-level window or its window is made anew; then
    // initializeGL() runs again.
    virtual void releaseGL() {}

    void applyProjection();
    void applyCamera(const SpaceVector &_vEye, const SpaceVector &_vRight);
    void drawNormal();
    void drawAnaglyph();

private slots:
    void slotTimer();
    void slotContextEnds();

private:
    bool isOnScreen() const;
    // One frame in whichever context is current, its viewport set.
    void drawFrame();
    // Draws the frame straight to the window where it can; otherwise Qt is asked for it.
    void requestFrame();

    bool bTurning = false;
    bool bStereo = false;
    double dAngle = 0.0;
    double dAngleStep = 0.25;
    double dDistance = 5.0;
    SpaceVector vCenter{0.0, 0.0, 0.0};
    SpaceVector vEye{1.0, 0.0, 0.0};
    SpaceVector vRight{0.0, 1.0, 0.0};
    SpaceVector vStereoAxis{0.0, 0.0, 1.0};
    // A child of the view while it draws straight to its window.
    DirectFrames *pDirectFrames = nullptr;
};
