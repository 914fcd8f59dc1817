/*
 * Draws a book's frames into the view's own framebuffer on request and counts them across every
 * BenchBook.
 */
#include "BenchBook.h"

#include <GL/gl.h>

int BenchBook::iFramesDrawn = 0;

BenchBook::BenchBook(const QString &_sFolder)
{
    setFilePath(_sFolder);
}

void BenchBook::runFrames(const int &_iFrames)
{
    makeCurrent();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 1, 1);
    for (int i = 0; i < _iFrames; ++i)
        drawScene();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    doneCurrent();
}

QString BenchBook::renderer()
{
    makeCurrent();
    const QString sRenderer =
        QString::fromLatin1(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    doneCurrent();
    return sRenderer;
}

void BenchBook::drawScene()
{
    QtBook::drawScene();
    // Counted once the frame is drawn: after 99 frames of a 100-frame cycle, framesUntilTurn()
    // gives 1.
    ++iFramesDrawn;
}
