/*
 * Writes an image as PNG, making the folder first, since QImage::save() creates none.
 */
#include "Screenshot.h"

#include <QDir>

void Screenshot::save(const QImage &_image, const QString &_sName)
{
    QDir().mkpath(PAVONA_SCREENSHOT_DIR);
    _image.save(QString(PAVONA_SCREENSHOT_DIR) + "/" + _sName + ".png");
}
