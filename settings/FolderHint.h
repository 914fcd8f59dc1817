#pragma once

#include "book/pictures/PictureFolder.h"

#include <QString>

// The quiet line under the folder row: empty while the typed folder is empty or holds a
// picture (in its sub-folders and formats too, when the settings take those in), otherwise
// why the pages will show their numbers. It looks at the disk, which may
// be slow or hang (a network folder, a sleeping drive), so the dialog asks it away from the
// GUI thread.
class FolderHint
{
public:
    static QString forFolder(const PictureFolder::Scope &_scope);
};
