/*
 * Fills the view with one colour per paint, opaque whatever the colour's alpha.
 */
#include "EmptyView.h"

#include <GL/gl.h>

EmptyView::EmptyView(const QColor &_color) : color(_color) {}

void EmptyView::paintGL()
{
    glClearColor(GLfloat(color.redF()), GLfloat(color.greenF()), GLfloat(color.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
