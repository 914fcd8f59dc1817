#include "book/pictures/PicturePrefetcher.h"

#include "book/BookLeaf.h"
#include "book/pictures/PictureLoader.h"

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
// How long the end of the program waits for a picture being decoded: the largest take a
// fraction of this.
constexpr std::chrono::milliseconds kEndWait(2000);
// Listing a large folder takes a core for seconds; the frames come first.
constexpr int kWorkNice = 10;
// A tree is listed in steps this long, the pages known so far made between them.
constexpr qint64 kListingStepMs = 20;
} // namespace

bool PicturePrefetcher::Source::operator==(const Source &_other) const
{
    // Only what a picture is made from: the time per turn or the screens it shows on do
    // not make the pictures already decoded stale.
    return PictureFolder::Scope::of(settings) == PictureFolder::Scope::of(_other.settings) &&
           settings.order == _other.settings.order && settings.fit == _other.settings.fit &&
           sizePage == _other.sizePage;
}

PicturePrefetcher::PicturePrefetcher() : pShared(std::make_shared<Shared>())
{
    // Never joined: a thread stuck in a file system that does not answer must not hold up
    // the end of the program. It keeps what it shares alive by itself.
    std::thread(&PicturePrefetcher::run, pShared, Work{PictureFolder(), PictureOrder(), {}})
        .detach();
}

PicturePrefetcher::~PicturePrefetcher()
{
    std::unique_lock<std::mutex> lock(pShared->mutex);
    pShared->bStop = true;
    pShared->wake.notify_all();
    // Decoding goes on in Qt's image readers, which must not outlive the program's end.
    pShared->wake.wait_for(lock, kEndWait, [this] { return pShared->bEnded; });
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
    // Palette and one-bit pictures come back in formats a painter cannot draw on, and a
    // numbered page may be painted onto the page image next.
    PictureLoader loader(_source.sizePage);
    loader.setFit(_source.settings.fit, QSizeF(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight));
    return loader.load(_sPath).convertToFormat(QImage::Format_RGB32);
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
    if (!PictureFolder::isFolderName(scope.sFilePath))
        _work.folder = PictureFolder();
    else if (!_work.folder.isOf(scope))
        // A tree's first pages are shown while the rest of it is listed.
        _work.folder = PictureFolder::begun(scope);
    else if (_work.folder.isComplete() && _work.folder.isWorthListing(scope))
        // The pages go on from the listing before until the new one is whole.
        _work.folder = PictureFolder(scope);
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
    while (!_work.folder.listMore(kListingStepMs))
        if (!serve(_shared, _work, _source, _vPages))
            return;
    serve(_shared, _work, _source, _vPages);
}

bool PicturePrefetcher::serve(Shared &_shared, Work &_work, const Source &_source,
                              const std::vector<int> &_vPages)
{
    for (const int iPage : _vPages) {
        {
            // Another folder is looked at from the start at once.
            const std::lock_guard<std::mutex> lock(_shared.mutex);
            if (_shared.bStop || (_shared.bAsked && _shared.source != _source))
                return false;
        }
        // A shuffled page can be drawn only from the whole tree; a page in name order as soon
        // as the listing has reached it.
        const bool bKnown = _source.settings.order == SaverSettings::Order::Shuffle
                                ? _work.folder.isComplete()
                                : _work.folder.isKnown(iPage);
        if (!bKnown)
            continue;
        const PictureFile file = fileForPage(_work, _source, iPage);
        const Prepared prepared = prepare(_shared, _work, _source, file);
        // A file that changed while it was read may have given a mix of old and new; the
        // next look reads it again.
        if (!file.isValid() || prepared.file.isValid())
            hand(_shared, _source, iPage, prepared);
    }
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
    const QImage picture = decode(_file.path(), _source);
    if (!_file.isUnchanged())
        return Prepared();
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
