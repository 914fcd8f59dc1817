#include "PageInk.h"

#include <QtGlobal>

PageInk PageInk::of(const QImage &_page, const int &_iMargin)
{
    PageInk ink;
    for (int y = _iMargin; y < _page.height() - _iMargin; ++y)
        for (int x = _iMargin; x < _page.width() - _iMargin; ++x) {
            if (qGray(_page.pixel(x, y)) >= 128)
                continue;
            ++ink.iPixels;
            ink.box |= QRect(x, y, 1, 1);
        }
    return ink;
}

bool PageInk::isLike(const PageInk &_other, const QSize &_sizePage, const double &_dPlace,
                     const double &_dWeight) const
{
    if (box.isEmpty() || _other.box.isEmpty())
        return box.isEmpty() == _other.box.isEmpty();
    const double dX = _dPlace * _sizePage.width();
    const double dY = _dPlace * _sizePage.height();
    const bool bPlace = qAbs(box.left() - _other.box.left()) <= dX &&
                        qAbs(box.right() - _other.box.right()) <= dX &&
                        qAbs(box.top() - _other.box.top()) <= dY &&
                        qAbs(box.bottom() - _other.box.bottom()) <= dY;
    return bPlace && qAbs(iPixels - _other.iPixels) <= _dWeight * _other.iPixels;
}

QString PageInk::describe() const
{
    return QString("%1 ink pixels in %2,%3 %4 x %5")
        .arg(iPixels)
        .arg(box.left())
        .arg(box.top())
        .arg(box.width())
        .arg(box.height());
}
