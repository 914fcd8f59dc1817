#pragma once

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file once links are followed. A FIFO, a
// device or a socket under a picture's name would block the reader or never end, and a link
// may point at one; the check is made on the opened file, so the name cannot be swapped
// between the check and the open.
class RegularFile
{
public:
    // Opens _file, named _sPath, read-only; false, with _file closed, for anything but a
    // regular file and for one that cannot be opened.
    static bool open(const QString &_sPath, QFile &_file);
};
