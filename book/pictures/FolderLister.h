#pragma once

#include "book/pictures/PictureFile.h"
#include "book/pictures/PictureFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class WorkerLimits;
class WorkerProcess;

// A listing of a picture folder, as PictureFolder makes it, made by a folder worker
// (FolderWorker) where the program is the saver, so that no thread of the saver waits inside
// the kernel on a file system that stops answering: the saver's end never waits for the
// file system. The names come over as they are listed. Blocking like a PictureFolder, for
// as long as the file system takes, but never past a stop asked for by more than a moment.
// A worker that fails leaves the listing whole with the names that came, and worth listing
// again after a tree's check interval. Elsewhere (a test's or a benchmark's program) the
// listing is made in this process.
class FolderLister
{
public:
    // No listing: whole, of nothing.
    FolderLister();
    // A listing of _scope begun, by a worker of _sProgram under _limits (which outlive this),
    // that stops waiting once _isStopped() says so.
    FolderLister(const PictureFolder::Scope &_scope, const QString &_sProgram,
                 const WorkerLimits &_limits, const std::function<bool()> &_isStopped);
    // Ends the worker, if any, waiting a moment at most.
    ~FolderLister();
    FolderLister(FolderLister &&);
    FolderLister &operator=(FolderLister &&);
    FolderLister(const FolderLister &) = delete;
    FolderLister &operator=(const FolderLister &) = delete;

    // As PictureFolder's.
    bool listMore(const qint64 &_iBudgetMs);
    bool isComplete() const { return bComplete; }
    bool isOf(const PictureFolder::Scope &_scope) const { return bListed && scope == _scope; }
    QStringList files() const { return listFiles; }
    bool isKnown(const int &_iPage) const { return bComplete || _iPage < listFiles.size(); }
    PictureFile fileForPage(const int &_iPage);
    bool isWorthListing(const PictureFolder::Scope &_scope);
    // Whether a worker lists the folder; for tests.
    bool isListedByWorker() const;

private:
    // Starts the worker and names the folder; false when it cannot be had, and the folder
    // is listed here when the program is no saver.
    bool startWorker();
    // _sFields asked of the worker, and its answer; false when it failed.
    bool ask(const QByteArray &_sFields, QByteArray &_sAnswer);
    // The worker failed: the listing is whole as it stands.
    void giveUp();
    // Takes what the listing here has.
    void takeHere();
    // Takes the names that the worker's answer to ListMore brings; whether the listing is
    // whole.
    bool takeListed(const QByteArray &_sAnswer);

    PictureFolder::Scope scope;
    bool bListed = false;
    bool bComplete = true;
    QStringList listFiles;
    std::function<bool()> isStopped;
    std::unique_ptr<WorkerProcess> pWorker;
    // The listing where it is made in this process.
    std::unique_ptr<PictureFolder> pHere;
    // When the worker failed, in ms since the epoch; 0 when it did not.
    qint64 iGivenUpAt = 0;
};
