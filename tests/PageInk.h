#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// The dark part of a white page inside its outline: where the ink lies and how much of it
// there is. Pages whose number is drawn in whatever serif face fontconfig picks, and drawn at
// another size and scaled, compare by the place and weight of their ink rather than pixel by
// pixel, which differ with each face's hinting.
struct PageInk {
    // The smallest rectangle around every dark pixel; empty when there is none.
    QRect box;
    // How many pixels are dark.
    int iPixels = 0;

    // The ink of _page, leaving out _iMargin pixels along every edge (the outline).
    static PageInk of(const QImage &_page, const int &_iMargin = 2);
    // Whether the box's edges lie within _dPlace of the page's size of _other's, and the ink
    // is within _dWeight of _other's, both as fractions; _sizePage is the size both measure.
    bool isLike(const PageInk &_other, const QSize &_sizePage, const double &_dPlace = 0.015,
                const double &_dWeight = 0.1) const;
    QString describe() const;
};
