#pragma once

#include <QString>

// A picture file as it is on disk: path, size and modification time. Two equal ones give
// the same picture, so a picture decoded from one can stand in for decoding the other.
class PictureFile
{
public:
    PictureFile() = default;
    // Looks the file up on disk now.
    explicit PictureFile(const QString &_sPath);
    // One as it was seen elsewhere.
    PictureFile(const QString &_sPath, const qint64 &_iSize, const qint64 &_iModified)
        : sPath(_sPath), iSize(_iSize), iModified(_iModified)
    {
    }

    QString path() const { return sPath; }
    qint64 size() const { return iSize; }
    qint64 modified() const { return iModified; }
    // False for a default-made one and for a file that was not there.
    bool isValid() const { return iModified >= 0; }
    // Whether the file on disk is still as it was when this was made.
    bool isUnchanged() const { return isValid() && PictureFile(sPath) == *this; }
    bool operator==(const PictureFile &_other) const;

private:
    QString sPath;
    qint64 iSize = -1;
    qint64 iModified = -1;
};
