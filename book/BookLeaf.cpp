#include "book/BookLeaf.h"

#include <GL/gl.h>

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

void drawFace(PageTexture &_texture, const FaceVertex (&_face)[4])
{
    _texture.bind();
    glBegin(GL_QUADS);
    for (const FaceVertex &v : _face) {
        glTexCoord2d(v.s, v.t);
        glVertex3d(v.x, v.y, v.z);
    }
    glEnd();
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
    if (front.isSet() && dAngle < 90.0)
        drawFace(front, kFrontFace);
    else if (back.isSet())
        drawFace(back, kBackFace);
    glPopMatrix();
}

void BookLeaf::drawUnder()
{
    if (!under.isSet())
        return;
    glColor3d(1.0, 1.0, 1.0);
    glPushMatrix();
    glRotated(180.0, 0.0, 0.0, -1.0);
    drawFace(under, kBackFace);
    glPopMatrix();
}

void BookLeaf::setFront(const QImage &_image)
{
    front.setImage(_image);
}

void BookLeaf::setBack(const QImage &_image)
{
    back.setImage(_image);
}

void BookLeaf::setUnder(const QImage &_image)
{
    under.setImage(_image);
}

bool BookLeaf::isRestingLeft() const
{
    return !bFlipping && iStep > kLastStep;
}

bool BookLeaf::hasFacesToFill() const
{
    return front.isWaiting() || back.isWaiting() || under.isWaiting();
}

bool BookLeaf::fillNextFace()
{
    for (PageTexture *pFace : {&front, &back, &under})
        if (pFace->isWaiting()) {
            pFace->fill();
            return true;
        }
    return false;
}

void BookLeaf::releaseTextures()
{
    for (PageTexture *pFace : {&front, &back, &under})
        pFace->release();
}
