#pragma once

#include <QImage>

#include <memory>

class QOpenGLTexture;

// A page's picture as an OpenGL texture with all its smaller levels. The picture is handed
// over at once but filled into the texture only when the face is first drawn, or earlier
// through fill(): a page given to a face that lies out of sight then costs its frame nothing,
// and is filled on a tick with nothing to draw. Every call that fills a texture or lets one go
// needs the view's OpenGL context to be current.
class PageTexture
{
public:
    PageTexture();
    ~PageTexture();
    PageTexture(const PageTexture &) = delete;
    PageTexture &operator=(const PageTexture &) = delete;

    // The picture that the face shows from now on; a null image (a picture that failed to
    // decode) shows nothing. The image is kept, shared, until it is filled in.
    void setImage(const QImage &_image);
    // Whether the face shows anything.
    bool isSet() const { return !imageToFill.isNull() || pTexture; }
    // Whether a picture waits to be filled in.
    bool isWaiting() const { return !imageToFill.isNull(); }
    // Fills in the picture that waits, if one does.
    void fill();
    // Fills in what waits, then binds the texture; only when isSet().
    void bind();
    // Lets the texture go before its context ends, keeping its picture to be filled into the
    // next context: read back, the face shows what it showed, with no picture decoded again.
    void release();

private:
    QImage imageToFill;
    std::unique_ptr<QOpenGLTexture> pTexture;
};
