#pragma once

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file once links are followed. A FIFO, a
// device or a socket under a picture's name would block the reader or never end, and a link
// may point at one. The name is looked at before the open, so that nothing else is ever
// opened, and the opened file again, so that a name swapped in between is not read either.
class RegularFile
{
public:
    // Opens _file, named _sPath, read-only; false, with _file closed, for anything but a
    // regular file and for one that cannot be opened.
    static bool open(const QString &_sPath, QFile &_file);
};
