#include "book/PageTexture.h"

#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

#include <algorithm>

#include <GL/gl.h>

namespace
{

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

} // namespace

PageTexture::PageTexture() = default;
PageTexture::~PageTexture() = default;

void PageTexture::setImage(const QImage &_image)
{
    imageToFill = _image;
    if (_image.isNull())
        pTexture.reset();
}

// A texture of the same size is filled anew rather than replaced: the driver may free a
// replaced one late, and memory would grow in steps meanwhile. The picture's own 32-bit
// pixels are handed over as they lie, with no copy turned upside down or reordered: each such
// copy is a new large block, and touching its pages for the first time cost as much as the
// upload itself.
void PageTexture::fill()
{
    if (imageToFill.isNull())
        return;
    // The page images are in this format already; then this shares, not copies.
    const QImage rgb = imageToFill.convertToFormat(QImage::Format_RGB32);
    imageToFill = QImage();
    if (!pTexture || pTexture->width() != rgb.width() || pTexture->height() != rgb.height()) {
        pTexture.reset();
        pTexture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
        pTexture->setFormat(QOpenGLTexture::RGBA8_UNorm);
        pTexture->setSize(rgb.width(), rgb.height());
        pTexture->setMipLevels(pTexture->maximumMipLevels());
        pTexture->setAutoMipMapGenerationEnabled(false);
        pTexture->allocateStorage(QOpenGLTexture::BGRA, QOpenGLTexture::UInt32_RGBA8_Rev);
    }
    fillLevels(*pTexture, rgb);
}

void PageTexture::bind()
{
    fill();
    pTexture->bind();
}

void PageTexture::release()
{
    if (!pTexture)
        return;
    if (imageToFill.isNull()) {
        QImage picture(pTexture->width(), pTexture->height(), QImage::Format_RGBA8888);
        pTexture->bind();
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
        imageToFill = picture.convertToFormat(QImage::Format_RGB32);
    }
    pTexture.reset();
}
