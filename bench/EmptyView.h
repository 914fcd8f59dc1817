#pragma once

#include <QColor>
#include <QOpenGLWidget>

// The least a full-screen OpenGL widget costs per frame: it only clears, so what its frames
// cost is Qt's composition of the widget's framebuffer and the swap.
class EmptyView : public QOpenGLWidget
{
public:
    explicit EmptyView(const QColor &_color = Qt::black);

protected:
    void paintGL() override;

private:
    QColor color;
};
