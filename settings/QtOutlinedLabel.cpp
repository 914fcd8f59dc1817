#include "QtOutlinedLabel.h"

#include <QPainter>
#include <QStyle>

namespace
{

// One pixel all round: the outline stays thin at every size of the text.
constexpr QPoint kOutlineOffsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
const QColor kOutlineColor(0, 0, 0, 220);

} // namespace

QtOutlinedLabel::QtOutlinedLabel(const QString &_sText, QWidget *_pParent)
    : QLabel(_sText, _pParent)
{
    // Room for the outline beside the outermost glyphs; the label stays centred where it was.
    setContentsMargins(1, 1, 1, 1);
}

void QtOutlinedLabel::paintEvent(QPaintEvent *)
{
    // The text as QLabel draws plain text, first in the outline's colour around its place.
    QPainter painter(this);
    const QRect rect = contentsRect();
    const int iFlags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    QPalette outline = palette();
    outline.setColor(QPalette::WindowText, kOutlineColor);
    for (const QPoint &offset : kOutlineOffsets)
        style()->drawItemText(&painter, rect.translated(offset), iFlags, outline, isEnabled(),
                              text(), QPalette::WindowText);
    style()->drawItemText(&painter, rect, iFlags, palette(), isEnabled(), text(),
                          QPalette::WindowText);
}
