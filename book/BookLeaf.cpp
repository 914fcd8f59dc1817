#include "BookLeaf.h"

#include <QImage>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

#include <GL/gl.h>

#include <algorithm>

namespace
{

constexpr int kLastStep = 9;
constexpr double kDegreesPerStep = 18.0;

// Texture coordinates and vertices of one face, in drawing order. A texture holds its
// picture's rows top first, as the picture lies in memory: t = 0 is the top edge, at z = 1.
struct FaceVertex {
    double s, t, x, y, z;
};

constexpr FaceVertex kFrontFace[4] = {
    {0, 0, 0.001, 0, 1},
    {0, 1, 0.001, 0, -1},
    {1, 1, 0.001, 1.5, -1},
    {1, 0, 0.001, 1.5, 1},
};

// The back face and the under page: s = 0 at the outer edge, so the picture reads
// upright and unmirrored from the viewer's side once the leaf lies on the left.
constexpr FaceVertex kBackFace[4] = {
    {1, 0, -0.001, 0, 1},
    {0, 0, -0.001, 1.5, 1},
    {0, 1, -0.001, 1.5, -1},
    {1, 1, -0.001, 0, -1},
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

// Fills every level of _texture, each made from the one before by smooth scaling. Left to
// the driver, the smaller levels cost a software renderer a program of its own at the first
// picture, more than all else the first frame needs.
void fillLevels(QOpenGLTexture &_texture, const QImage &_picture)
{
    QImage level = _picture;
    for (int i = 0; i < _texture.mipLevels(); ++i) {
        if (i > 0)
            level =
                level
                    .scaled(std::max(1, _picture.width() >> i), std::max(1, _picture.height() >> i),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
        QOpenGLPixelTransferOptions options;
        options.setAlignment(4);
        options.setRowLength(level.bytesPerLine() / 4);
        // 0xffRRGGBB in native order, rows top first.
        _texture.setData(i, QOpenGLTexture::BGRA, QOpenGLTexture::UInt32_RGBA8_Rev,
                         level.constBits(), &options);
    }
}

// A null image (a picture that failed to decode) never becomes a texture. A texture of the
// same size is filled anew rather than replaced: the driver may free a replaced one late,
// and memory would grow in steps meanwhile. The picture's own 32-bit pixels are handed over
// as they lie, with no copy turned upside down or reordered: each such copy is a new large
// block, and touching its pages for the first time cost as much as the upload itself.
void replaceTexture(std::unique_ptr<QOpenGLTexture> &_pTexture, const QImage &_image)
{
    if (_image.isNull()) {
        _pTexture.reset();
        return;
    }
    // The page images are in this format already; then this shares, not copies.
    const QImage rgb = _image.convertToFormat(QImage::Format_RGB32);
    if (!_pTexture || _pTexture->width() != rgb.width() || _pTexture->height() != rgb.height()) {
        _pTexture.reset();
        _pTexture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
        _pTexture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        _pTexture->setSize(rgb.width(), rgb.height());
        _pTexture->setMipLevels(_pTexture->maximumMipLevels());
        _pTexture->setAutoMipMapGenerationEnabled(false);
        _pTexture->allocateStorage(QOpenGLTexture::BGRA, QOpenGLTexture::UInt32_RGBA8_Rev);
    }
    fillLevels(*_pTexture, rgb);
}

} // namespace

BookLeaf::BookLeaf() = default;
BookLeaf::~BookLeaf() = default;

std::vector<SpaceVector> BookLeaf::restingCorners()
{
    std::vector<SpaceVector> vCorners;
    for (const FaceVertex &v : kFrontFace)
        vCorners.emplace_back(v.x, v.y, v.z);
    return vCorners;
}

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
