#include "book/pictures/PicturePrefetcher.h"

#include "book/pictures/FolderWorker.h"
#include "book/pictures/PictureLoader.h"
#include "book/pictures/PictureWorker.h"
#include "platform/WorkerLimits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
// Files that gave no picture are remembered up to this many; beyond, the oldest are
// forgotten and read once more when their page comes.
constexpr size_t kMaxBadFiles = 4096;
// How long the end of the program waits for the thread to end the step it is in: a listing
// step where pictures are decoded by workers; where they are decoded on the thread, a decode,
// for Qt's image readers must not outlive the program's end (the largest take a fraction).
constexpr std::chrono::milliseconds kEndWait(150);
constexpr std::chrono::milliseconds kEndWaitDecoding(2000);
// Listing a large folder takes a core for seconds; the frames come first.
constexpr int kWorkNice = 10;
// Looking at the pages' files again waits this many times as long as it took.
constexpr qint64 kLookRest = 8;
} // namespace

bool PicturePrefetcher::Source::operator==(const Source &_other) const
{
    // Only what a picture is made from: the time per turn or the screens it shows on do
    // not make the pictures already decoded stale.
    return PictureFolder::Scope::of(settings) == PictureFolder::Scope::of(_other.settings) &&
           settings.order == _other.settings.order && settings.fit == _other.settings.fit &&
           sizePage == _other.sizePage && sizeFace == _other.sizeFace;
}

PicturePrefetcher::PicturePrefetcher(const QString &_sWorker)
    : pShared(std::make_shared<Shared>()),
      pDecoders(std::make_shared<PictureDecoders>(
          // A decoded picture has its page made on the thread's next look.
          [pWeak = std::weak_ptr<Shared>(pShared)] {
              if (const std::shared_ptr<Shared> pLive = pWeak.lock()) {
                  {
                      const std::lock_guard<std::mutex> lock(pLive->mutex);
                      pLive->bAsked = true;
                  }
                  pLive->wake.notify_all();
              }
          },
          _sWorker))
{
    // Never joined: a thread stuck in a file system that does not answer must not hold up
    // the end of the program. It keeps what it shares alive by itself.
    Work work;
    work.sProgram = _sWorker.isEmpty() ? QCoreApplication::applicationFilePath() : _sWorker;
    work.pLimits = std::make_shared<const WorkerLimits>(FolderWorker::kMemoryBound);
    work.pDecoders = pDecoders;
    std::thread(&PicturePrefetcher::run, pShared, std::move(work)).detach();
}

PicturePrefetcher::~PicturePrefetcher()
{
    pDecoders->stop();
    const std::chrono::milliseconds wait = pDecoders->isInProcess() ? kEndWaitDecoding : kEndWait;
    std::unique_lock<std::mutex> lock(pShared->mutex);
    pShared->bStop = true;
    pShared->wake.notify_all();
    pShared->wake.wait_for(lock, wait, [this] { return pShared->bEnded; });
}

void PicturePrefetcher::request(const Source &_source, const std::vector<int> &_vPages)
{
    {
        const std::lock_guard<std::mutex> lock(pShared->mutex);
        pShared->source = _source;
        pShared->vPages = _vPages;
        pShared->bAsked = true;
    }
    pShared->wake.notify_all();
}

void PicturePrefetcher::refresh()
{
    {
        const std::lock_guard<std::mutex> lock(pShared->mutex);
        pShared->bAsked = true;
    }
    pShared->wake.notify_all();
}

PicturePrefetcher::Page PicturePrefetcher::page(const Source &_source, const int &_iPage,
                                                QImage &_picture) const
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    if (pShared->sourceResult != _source)
        return Page::Pending;
    const auto found = pShared->mapPages.find(_iPage);
    if (found == pShared->mapPages.end())
        return Page::Pending;
    if (found->second.picture.isNull())
        return Page::Numbered;
    _picture = found->second.picture;
    return Page::Picture;
}

quint64 PicturePrefetcher::arrivals() const
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    return pShared->iArrivals;
}

bool PicturePrefetcher::isIdle() const
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    return !pShared->bAsked && !pShared->bLooking;
}

QImage PicturePrefetcher::decode(const QString &_sPath, const Source &_source)
{
    return PictureWorker::answer(PictureWorker::Request{PictureFile(_sPath), _source.sizePage,
                                                        _source.settings.fit, _source.sizeFace},
                                 false)
        .picture;
}

void PicturePrefetcher::run(std::shared_ptr<Shared> _pShared, Work _work)
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), kWorkNice);
#endif
    Source source;
    std::vector<int> vPages;
    while (takeRequest(*_pShared, source, vPages)) {
        look(*_pShared, _work, source, vPages);
        const std::lock_guard<std::mutex> lock(_pShared->mutex);
        _pShared->bLooking = false;
    }
    const std::lock_guard<std::mutex> lock(_pShared->mutex);
    _pShared->bEnded = true;
    _pShared->wake.notify_all();
}

bool PicturePrefetcher::takeRequest(Shared &_shared, Source &_source, std::vector<int> &_vPages)
{
    std::unique_lock<std::mutex> lock(_shared.mutex);
    _shared.wake.wait(lock, [&_shared] { return _shared.bStop || _shared.bAsked; });
    if (_shared.bStop)
        return false;
    _shared.bAsked = false;
    _shared.bLooking = true;
    _source = _shared.source;
    _vPages = _shared.vPages;
    return true;
}

void PicturePrefetcher::look(Shared &_shared, Work &_work, const Source &_source,
                             const std::vector<int> &_vPages)
{
    const PictureFolder::Scope scope = PictureFolder::Scope::of(_source.settings);
    if (!PictureFolder::isFolderName(scope.sFilePath) || !_work.folder.isOf(scope)) {
        // A tree's first pages are shown while the rest of it is listed.
        _work.folder = PictureFolder::isFolderName(scope.sFilePath) ? begin(_shared, _work, scope)
                                                                    : FolderLister();
        _work.bRelisting = false;
        _work.mapGiven.clear();
    } else if (_work.folder.isComplete() && !_work.bRelisting &&
               _work.folder.isWorthListing(scope)) {
        // The pages go on from the listing before until the new one is whole.
        _work.next = begin(_shared, _work, scope);
        _work.bRelisting = true;
    }
    if (_work.sourceGiven != _source) {
        _work.sourceGiven = _source;
        _work.mapGiven.clear();
    }
    for (auto given = _work.mapGiven.begin(); given != _work.mapGiven.end();)
        if (std::find(_vPages.begin(), _vPages.end(), given->first) == _vPages.end())
            given = _work.mapGiven.erase(given);
        else
            ++given;
    {
        const std::lock_guard<std::mutex> lock(_shared.mutex);
        if (_shared.sourceResult != _source) {
            _shared.sourceResult = _source;
            _shared.mapPages.clear();
        }
        for (auto entry = _shared.mapPages.begin(); entry != _shared.mapPages.end();)
            if (std::find(_vPages.begin(), _vPages.end(), entry->first) == _vPages.end())
                entry = _shared.mapPages.erase(entry);
            else
                ++entry;
    }
    if (!_vPages.empty())
        _work.order.forgetBefore(*std::min_element(_vPages.begin(), _vPages.end()));
    // A folder listed again is whole again at once, unless it takes long.
    if (_work.bRelisting)
        listStep(_work);
    // The pages known so far between steps of the listing, a step at least on every look;
    // pages asked for meanwhile come next, and the listing goes on at the next look.
    do
        if (!serve(_shared, _work, _source, _vPages) || !listStep(_work))
            return;
    while (!isAsked(_shared));
    serve(_shared, _work, _source, _vPages);
}

FolderLister PicturePrefetcher::begin(Shared &_shared, const Work &_work,
                                      const PictureFolder::Scope &_scope)
{
    return FolderLister(_scope, _work.sProgram, *_work.pLimits, [&_shared] {
        const std::lock_guard<std::mutex> lock(_shared.mutex);
        return _shared.bStop;
    });
}

bool PicturePrefetcher::listStep(Work &_work)
{
    if (_work.bRelisting) {
        if (!_work.next.listMore(PictureFolder::kListingStepMs))
            return true;
        // The pages keep their files when the tree still has the same.
        if (_work.next.files() != _work.folder.files())
            _work.mapGiven.clear();
        _work.folder = std::move(_work.next);
        _work.next = FolderLister();
        _work.bRelisting = false;
        return true;
    }
    if (_work.folder.isComplete())
        return false;
    _work.folder.listMore(PictureFolder::kListingStepMs);
    return true;
}

bool PicturePrefetcher::isAsked(Shared &_shared)
{
    const std::lock_guard<std::mutex> lock(_shared.mutex);
    return _shared.bStop || _shared.bAsked;
}

bool PicturePrefetcher::serve(Shared &_shared, Work &_work, const Source &_source,
                              const std::vector<int> &_vPages)
{
    // The files of the pages given are looked at again for changes once the listing is whole,
    // and after a rest as long as looking at them took, several times over, on a slow share.
    const qint64 iNow = QDateTime::currentMSecsSinceEpoch();
    const bool bLookAgain =
        _work.folder.isComplete() && iNow >= _work.iLookedAt + kLookRest * _work.iLookMs;
    QElapsedTimer lookTime;
    qint64 iLookNs = 0;
    _work.pDecoders->beginPass();
    for (const int iPage : _vPages) {
        {
            // Another folder is looked at from the start at once.
            const std::lock_guard<std::mutex> lock(_shared.mutex);
            if (_shared.bStop || (_shared.bAsked && _shared.source != _source))
                return false;
        }
        // While nothing is known yet, the page waits; an empty folder gives numbered pages.
        if (_work.folder.files().isEmpty() && !_work.folder.isComplete())
            continue;
        // A page in name order is final as soon as the listing has reached it; a shuffled
        // one only once the whole tree is known.
        const bool bFinal = _source.settings.order == SaverSettings::Order::Shuffle
                                ? _work.folder.isComplete()
                                : _work.folder.isKnown(iPage);
        // A page given one of the files known while the tree is listed keeps it until its
        // own is known; a page given its own is looked at again only when due.
        const auto given = _work.mapGiven.find(iPage);
        if (given != _work.mapGiven.end() && (given->second.bFinal ? !bLookAgain : !bFinal))
            continue;
        lookTime.start();
        const PictureFile file = fileForPage(_work, _source, iPage);
        iLookNs += lookTime.nsecsElapsed();
        // A file listed and gone since waits for the listing made again, which its folder's
        // new time brings.
        if ((given != _work.mapGiven.end() && given->second.file == file) ||
            (!file.isValid() && !_work.folder.files().isEmpty()))
            continue;
        const Prepared prepared = prepare(_shared, _work, _source, file);
        // A file that changed while it was read may have given a mix of old and new; the
        // next look reads it again.
        if (!file.isValid() || prepared.file.isValid()) {
            hand(_shared, _source, iPage, prepared);
            _work.mapGiven[iPage] = Given{file, bFinal};
        }
    }
    if (bLookAgain) {
        _work.iLookedAt = QDateTime::currentMSecsSinceEpoch();
        _work.iLookMs = iLookNs / 1000000;
    }
    _work.pDecoders->endPass();
    return true;
}

PictureFile PicturePrefetcher::fileForPage(Work &_work, const Source &_source, const int &_iPage)
{
    const int iCount = _work.folder.files().size();
    if (iCount == 0)
        return PictureFile();
    return _work.folder.fileForPage(
        _work.order.placeForPage(_source.settings.order, _iPage, iCount));
}

PicturePrefetcher::Prepared PicturePrefetcher::prepare(Shared &_shared, Work &_work,
                                                       const Source &_source,
                                                       const PictureFile &_file)
{
    if (!_file.isValid())
        return Prepared();
    {
        // The under page of a turn is the back page of the turn before.
        const std::lock_guard<std::mutex> lock(_shared.mutex);
        for (const auto &entry : _shared.mapPages)
            if (entry.second.file == _file)
                return entry.second;
    }
    if (std::find(_work.vecBad.begin(), _work.vecBad.end(), _file) != _work.vecBad.end())
        return Prepared{_file, QImage()};
    // A picture on its way is handed on a later look, when it has come.
    PictureDecoders::Result result;
    if (!_work.pDecoders->take(
            PictureWorker::Request{_file, _source.sizePage, _source.settings.fit, _source.sizeFace},
            result) ||
        result.bChanged)
        return Prepared();
    const QImage &picture = result.picture;
    if (picture.isNull()) {
        if (_work.vecBad.size() >= kMaxBadFiles)
            _work.vecBad.erase(_work.vecBad.begin());
        _work.vecBad.push_back(_file);
    }
    return Prepared{_file, picture};
}

void PicturePrefetcher::hand(Shared &_shared, const Source &_source, const int &_iPage,
                             const Prepared &_prepared)
{
    const std::lock_guard<std::mutex> lock(_shared.mutex);
    if (_shared.sourceResult != _source)
        return;
    const auto found = _shared.mapPages.find(_iPage);
    if (found != _shared.mapPages.end() && found->second.file == _prepared.file &&
        found->second.picture.cacheKey() == _prepared.picture.cacheKey())
        return;
    _shared.mapPages[_iPage] = _prepared;
    ++_shared.iArrivals;
}
