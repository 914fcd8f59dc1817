#include "BookLeaf.h"

#include <QImage>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

#include <GL/gl.h>

namespace
{

constexpr int kLastStep = 9;
constexpr double kDegreesPerStep = 18.0;

// Texture coordinates and vertices of one face, in drawing order.
struct FaceVertex {
    double s, t, x, y, z;
};

constexpr FaceVertex kFrontFace[4] = {
    {0, 1, 0.001, 0, 1},
    {0, 0, 0.001, 0, -1},
    {1, 0, 0.001, 1.5, -1},
    {1, 1, 0.001, 1.5, 1},
};

// The back face and the under page: s = 0 at the outer edge, so the picture reads
// upright and unmirrored from the viewer's side once the leaf lies on the left.
constexpr FaceVertex kBackFace[4] = {
    {1, 1, -0.001, 0, 1},
    {0, 1, -0.001, 1.5, 1},
    {0, 0, -0.001, 1.5, -1},
    {1, 0, -0.001, 0, -1},
};

void drawFace(QOpenGLTexture &_texture, const FaceVertex (&_face)[4])
{
    _texture.bind();
    glBegin(GL_QUADS);
    for (const FaceVertex &v : _face) {
        glTexCoord2d(v.s, v.t);
        glVertex3d(v.x, v.y, v.z);
    }
    glEnd();
}

// A null image (a picture that failed to decode) never becomes a texture. A texture of the
// same size is filled anew rather than replaced: the driver may free a replaced one late,
// and memory would grow in steps meanwhile.
void replaceTexture(std::unique_ptr<QOpenGLTexture> &_pTexture, const QImage &_image)
{
    if (_image.isNull()) {
        _pTexture.reset();
        return;
    }
    const QImage mirrored = _image.mirrored();
    if (_pTexture && _pTexture->width() == mirrored.width() &&
        _pTexture->height() == mirrored.height()) {
        // The layout that a texture made from an image was given.
        const QImage rgba = mirrored.convertToFormat(QImage::Format_RGBA8888);
        QOpenGLPixelTransferOptions options;
        options.setAlignment(1);
        _pTexture->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, rgba.constBits(),
                           &options);
        _pTexture->generateMipMaps();
        return;
    }
    _pTexture.reset();
    _pTexture = std::make_unique<QOpenGLTexture>(mirrored, QOpenGLTexture::GenerateMipMaps);
}

} // namespace

BookLeaf::BookLeaf() = default;
BookLeaf::~BookLeaf() = default;

void BookLeaf::draw()
{
    glColor3d(1.0, 1.0, 1.0);
    const double dAngle = iStep * kDegreesPerStep;
    if (bFlipping) {
        ++iStep;
        if (iStep > kLastStep)
            bFlipping = false;
        if (dAngle < 180.0)
            drawUnder();
    }
    glPushMatrix();
    glRotated(dAngle, 0.0, 0.0, -1.0);
    if (pFront && dAngle < 90.0)
        drawFace(*pFront, kFrontFace);
    else if (pBack)
        drawFace(*pBack, kBackFace);
    glPopMatrix();
}

void BookLeaf::drawUnder() const
{
    if (!pUnder)
        return;
    glColor3d(1.0, 1.0, 1.0);
    glPushMatrix();
    glRotated(180.0, 0.0, 0.0, -1.0);
    drawFace(*pUnder, kBackFace);
    glPopMatrix();
}

void BookLeaf::setFront(const QImage &_image)
{
    replaceTexture(pFront, _image);
}

void BookLeaf::setBack(const QImage &_image)
{
    replaceTexture(pBack, _image);
}

void BookLeaf::setUnder(const QImage &_image)
{
    replaceTexture(pUnder, _image);
}
