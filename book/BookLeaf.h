#pragma once

#include "view3d/SpaceVector.h"

#include <memory>
#include <vector>

class QImage;
class QOpenGLTexture;

// One leaf of the book: a 1.5 x 2 sheet hinged on the z axis with a texture on each
// face, plus the page that lies open beneath it while it flips. Owns its textures;
// every texture call needs the view's OpenGL context to be current.
class BookLeaf
{
public:
    // The size of a face in the scene, which a page's picture is stretched over.
    static constexpr double kFaceWidth = 1.5;
    static constexpr double kFaceHeight = 2.0;

    BookLeaf();
    ~BookLeaf();
    BookLeaf(const BookLeaf &) = delete;
    BookLeaf &operator=(const BookLeaf &) = delete;

    // Draws the leaf at its angle; while flipping, advances by one step of 18 degrees.
    void draw();
    void drawUnder() const;

    void resetStep() { iStep = 0; }
    void startFlip() { bFlipping = true; }
    bool isFlipping() const { return bFlipping; }
    void setPartner(BookLeaf *_pPartner) { pPartner = _pPartner; }

    void setFront(const QImage &_image);
    void setBack(const QImage &_image);
    void setUnder(const QImage &_image);

    // The corners of a leaf resting on the right, in the order top and bottom of the spine,
    // bottom and top of the outer edge.
    static std::vector<SpaceVector> restingCorners();

private:
    bool bFlipping = false;
    int iStep = 0;
    std::unique_ptr<QOpenGLTexture> pFront;
    std::unique_ptr<QOpenGLTexture> pBack;
    std::unique_ptr<QOpenGLTexture> pUnder;
    BookLeaf *pPartner = nullptr;
};
