#pragma once

#include "book/pictures/FolderLister.h"
#include "book/pictures/PictureDecoders.h"
#include "book/pictures/PictureFile.h"
#include "book/pictures/PictureFolder.h"
#include "book/pictures/PictureOrder.h"
#include "settings/model/SaverSettings.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Has the image folder listed, on a thread of its own, by a folder worker (FolderLister), and
// the pictures of the pages asked for decoded by picture workers (PictureDecoders), so that the
// GUI thread never touches the file system and no picture holds up another. A folder that stops
// answering stalls this thread, which waits on the worker: never a frame, an input, a signal or
// the program's end. The GUI thread only asks and looks at what has arrived; neither ever
// waits. The folder is looked at again on every refresh: a listing is made again only when the
// folder's names may have changed, and a picture decoded again only when its file has.
class PicturePrefetcher
{
public:
    // What is known of a page.
    enum class Page {
        // Not looked at yet, or its folder is still being listed or its picture decoded.
        Pending,
        // The folder gives it no picture: none there, or one that cannot be read.
        Numbered,
        Picture,
    };

    // Where the pictures come from and how they are made: the settings, the page's size and
    // the shape of the face that the page is stretched over (none: the page's own). Pictures
    // made for one source never stand for another.
    struct Source {
        SaverSettings settings;
        QSize sizePage;
        QSizeF sizeFace;
        bool operator==(const Source &_other) const;
        bool operator!=(const Source &_other) const { return !(*this == _other); }
    };

    // Pictures are decoded by workers of _sWorker, this program when empty.
    explicit PicturePrefetcher(const QString &_sWorker = QString());
    // Kills the workers, and waits a moment for the thread to end the step it is in, so that
    // it does not run on while the program ends; one stuck in a file system that does not
    // answer is left to end by itself.
    ~PicturePrefetcher();
    PicturePrefetcher(const PicturePrefetcher &) = delete;
    PicturePrefetcher &operator=(const PicturePrefetcher &) = delete;

    // Asks for the pictures of the pages _vPages from _source, in that order, in place of those
    // asked for before. Pictures of other pages are let go.
    void request(const Source &_source, const std::vector<int> &_vPages);
    // Has the folder and the pictures asked for looked at again.
    void refresh();
    // What has arrived for page _iPage of _source; _picture is set for a picture, in 32-bit
    // RGB and made for the page.
    Page page(const Source &_source, const int &_iPage, QImage &_picture) const;
    // Moves on whenever something arrives.
    quint64 arrivals() const;
    // Whether everything asked for so far has been looked at: no request waits and the thread
    // is not at work on one.
    bool isIdle() const;

    // The picture of _sPath made for the page of _source now, on the calling thread; null when
    // the file gives none.
    static QImage decode(const QString &_sPath, const Source &_source);

private:
    struct Prepared {
        PictureFile file;
        // Null when the file gives no picture.
        QImage picture;
    };
    // What the thread and the GUI thread share; the thread holds the lock only to hand over,
    // never while it reads the disk.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool bStop = false;
        bool bEnded = false;
        bool bAsked = false;
        bool bLooking = false;
        Source source;
        std::vector<int> vPages;
        // Results for sourceResult, by page.
        Source sourceResult;
        std::map<int, Prepared> mapPages;
        quint64 iArrivals = 0;
    };
    // The file a page was given, and whether it was its final one or one of the files known
    // while the tree was still being listed.
    struct Given {
        PictureFile file;
        bool bFinal;
    };
    // The thread's own state.
    struct Work {
        // Where the folder workers come from, and the bounds they run under.
        QString sProgram;
        std::shared_ptr<const WorkerLimits> pLimits;
        FolderLister folder;
        // Which picture each page shows; shuffled orders last as long as the thread.
        PictureOrder order;
        // Files that gave no picture, unchanged since: not read again in this run.
        std::vector<PictureFile> vecBad;
        // The worker processes that decode the pictures.
        std::shared_ptr<PictureDecoders> pDecoders;
        // The folder listed again while the pages go on from the listing before.
        FolderLister next;
        bool bRelisting = false;
        // The pages asked for that have been given a file, for sourceGiven.
        std::map<int, Given> mapGiven;
        Source sourceGiven;
        // When the files of the pages given were last looked at again, and how long that took.
        qint64 iLookedAt = 0;
        qint64 iLookMs = 0;
    };

    static void run(std::shared_ptr<Shared> _pShared, Work _work);
    static bool takeRequest(Shared &_shared, Source &_source, std::vector<int> &_vPages);
    static void look(Shared &_shared, Work &_work, const Source &_source,
                     const std::vector<int> &_vPages);
    // A listing of _scope begun, by a folder worker where the program is the saver.
    static FolderLister begin(Shared &_shared, const Work &_work,
                              const PictureFolder::Scope &_scope);
    // Lists a step further, the folder or the listing made again; false when neither is to
    // be listed.
    static bool listStep(Work &_work);
    static bool isAsked(Shared &_shared);
    // Makes the pages of _vPages whose files are known and that have no file yet, or whose
    // file is due to be looked at again; false when asked to stop or to look at another
    // source.
    static bool serve(Shared &_shared, Work &_work, const Source &_source,
                      const std::vector<int> &_vPages);
    static PictureFile fileForPage(Work &_work, const Source &_source, const int &_iPage);
    static Prepared prepare(Shared &_shared, Work &_work, const Source &_source,
                            const PictureFile &_file);
    static void hand(Shared &_shared, const Source &_source, const int &_iPage,
                     const Prepared &_prepared);

    std::shared_ptr<Shared> pShared;
    std::shared_ptr<PictureDecoders> pDecoders;
};
