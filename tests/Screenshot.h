#pragma once

#include <QImage>
#include <QString>

// Pictures that tests save of what they saw, for a person to look at afterwards.
namespace Screenshot
{

// Saves _image as _sName.png in the build's folder of screenshots.
void save(const QImage &_image, const QString &_sName);

} // namespace Screenshot
