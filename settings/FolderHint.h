#pragma once

#include <QString>

// The quiet line under the folder row: empty while the typed folder is empty or holds a
// picture, otherwise why the pages will show their numbers. It looks at the disk, which may
// be slow or hang (a network folder, a sleeping drive), so the dialog asks it away from the
// GUI thread.
class FolderHint
{
public:
    static QString forFolder(const QString &_sFolder);
};
