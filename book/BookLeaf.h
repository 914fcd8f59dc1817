#pragma once

#include "book/PageTexture.h"
#include "view3d/SpaceVector.h"

#include <vector>

class QImage;

// One leaf of the book: a 1.5 x 2 sheet hinged on the z axis with a texture on each
// face, plus the page that lies open beneath it while it flips. Owns its textures; drawing,
// filling and setting a face need the view's OpenGL context to be current.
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
    void drawUnder();

    void resetStep() { iStep = 0; }
    void startFlip() { bFlipping = true; }
    bool isFlipping() const { return bFlipping; }
    void setPartner(BookLeaf *_pPartner) { pPartner = _pPartner; }

    void setFront(const QImage &_image);
    void setBack(const QImage &_image);
    void setUnder(const QImage &_image);
    // Whether the leaf lies on the left at rest, where neither its front nor the page beneath
    // it is drawn: those two can take the next turn's pages unseen.
    bool isRestingLeft() const;
    // Whether a face has a page that is not filled into its texture yet. A face is filled
    // when it is first drawn, or earlier by fillNextFace().
    bool hasFacesToFill() const;
    // Fills the texture of one such face; false when there is none.
    bool fillNextFace();
    // Lets the textures go before the context ends; each face is filled again in the next.
    void releaseTextures();

    // The corners of a leaf resting on the right, in the order top and bottom of the spine,
    // bottom and top of the outer edge.
    static std::vector<SpaceVector> restingCorners();

private:
    bool bFlipping = false;
    int iStep = 0;
    PageTexture front;
    PageTexture back;
    PageTexture under;
    // Never read: the leaves know each other by design, and the book turns them by index.
    BookLeaf *pPartner = nullptr;
};
