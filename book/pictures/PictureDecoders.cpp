/*
 * Keeps a queue of picture requests that detached worker threads and the asking thread share under
 * one mutex. take() hands over a finished result or puts the request at the queue's end; a worker
 * thread picks the first one not yet taken, decodes it with the lock released, stores the result
 * and calls arrived, after which the next take() finds it. beginPass() must come before a pass's
 * take() calls and endPass() after them, since the pass number stamped on an entry decides whether
 * it stays. When no worker program can be used, bInProcess turns on and stays on, and take()
 * decodes directly.
 */
#include "book/pictures/PictureDecoders.h"

#include "book/pictures/PictureWorkerClient.h"
#include "book/pictures/WorkerProcess.h"
#include "platform/WorkerLimits.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Decodes in this process are left to finish this long when the decoders go: Qt's image
// readers must not outlive the program's end.
constexpr std::chrono::milliseconds kInProcessEndWait(2000);
// Where pictures are decoded, for whoever asks through Qt's logging rules
// ("pavona.pictures.debug").
Q_LOGGING_CATEGORY(lcPictures, "pavona.pictures", QtWarningMsg)

bool sameRequest(const PictureWorker::Request &_a, const PictureWorker::Request &_b)
{
    // The file compares by path, size and modification time, so a picture changed on disk makes a
    // new request.
    return _a.file == _b.file && _a.sizePage == _b.sizePage && _a.fit == _b.fit &&
           _a.sizeFace == _b.sizeFace;
}

// Gives the end iterator when there is none. take() replaces an entry instead of adding a second,
// so a request has at most one.
template <typename Entries>
auto findRequest(Entries &_vecEntries, const PictureWorker::Request &_request)
{
    return std::find_if(_vecEntries.begin(), _vecEntries.end(), [&_request](const auto &_entry) {
        return sameRequest(_entry.request, _request);
    });
}
} // namespace

// Each worker thread holds a shared_ptr to it, so it outlives the PictureDecoders while a thread
// is still busy. The mutex guards the fields that change once threads run.
struct PictureDecoders::Shared {
    // What a pass asks for: waiting, being decoded, or decoded.
    struct Entry {
        PictureWorker::Request request;
        // The last pass that asked for it.
        quint64 iPass = 0;
        bool bTaken = false;
        bool bDone = false;
        Result result;
    };

    Shared(const std::function<void()> &_arrived, const std::chrono::milliseconds &_budget)
        : arrived(_arrived), budget(_budget), limits(PictureWorker::kMemoryBound)
    {
    }

    std::mutex mutex;
    std::condition_variable wake;
    const std::function<void()> arrived;
    const std::chrono::milliseconds budget;
    const WorkerLimits limits;
    bool bStop = false;
    bool bInProcess = false;
    // Worker threads decoding in this process now; take()'s own decodes are not counted, as they
    // end before it returns.
    int iInProcessBusy = 0;
    int iRunning = 0;
    quint64 iPass = 0;
    // In the order last asked for.
    std::vector<Entry> vecEntries;
};

PictureDecoders::PictureDecoders(const std::function<void()> &_arrived, const QString &_sProgram,
                                 const std::chrono::milliseconds &_budget)
    : pShared(std::make_shared<Shared>(_arrived, _budget))
{
    const QString sProgram =
        _sProgram.isEmpty() ? QCoreApplication::applicationFilePath() : _sProgram;
    pShared->bInProcess = !WorkerProcess::isSaverProgram(sProgram);
    // Never joined: one that waits on a worker stuck in a file system must not hold up the
    // program's end.
    for (int i = 0; i < (pShared->bInProcess ? 0 : kWorkers); ++i)
        std::thread(&PictureDecoders::runWorker, pShared, sProgram).detach();
}

PictureDecoders::~PictureDecoders()
{
    stop();
    std::unique_lock<std::mutex> lock(pShared->mutex);
    pShared->wake.wait_for(lock, kInProcessEndWait,
                           [this] { return pShared->iInProcessBusy == 0; });
}

void PictureDecoders::stop()
{
    {
        const std::lock_guard<std::mutex> lock(pShared->mutex);
        // Set under the lock, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up.
        pShared->bStop = true;
    }
    pShared->wake.notify_all();
}

void PictureDecoders::beginPass()
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    ++pShared->iPass;
}

void PictureDecoders::endPass()
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    std::vector<Shared::Entry> &vecEntries = pShared->vecEntries;
    // One being decoded goes on; its result is dropped when it comes unasked.
    vecEntries.erase(std::remove_if(vecEntries.begin(), vecEntries.end(),
                                    [this](const Shared::Entry &_entry) {
                                        // In pass 5, an entry last asked for in pass 4 goes if it
                                        // waits or is done, and stays while a worker has it.
                                        return _entry.iPass < pShared->iPass &&
                                               (!_entry.bTaken || _entry.bDone);
                                    }),
                     vecEntries.end());
}

bool PictureDecoders::take(const PictureWorker::Request &_request, Result &_result)
{
    bool bHere = false;
    {
        const std::lock_guard<std::mutex> lock(pShared->mutex);
        std::vector<Shared::Entry> &vecEntries = pShared->vecEntries;
        const auto found = findRequest(vecEntries, _request);
        if (found != vecEntries.end() && found->bDone) {
            _result = found->result;
            vecEntries.erase(found);
            return true;
        }
        bHere = pShared->bInProcess;
    }
    // Without workers, as it comes, on the asking thread.
    if (bHere) {
        const PictureWorker::Answer answer = PictureWorker::answer(_request, false);
        _result = Result{answer.status == PictureWorker::Status::Changed, answer.picture};
        return true;
    }
    {
        const std::lock_guard<std::mutex> lock(pShared->mutex);
        std::vector<Shared::Entry> &vecEntries = pShared->vecEntries;
        // Looked up again, as a worker may have finished it while the lock was released. Its taken
        // and done marks are kept, so a decode under way is not started twice and a finished one
        // is handed over by the next take().
        const auto found = findRequest(vecEntries, _request);
        Shared::Entry entry{_request, pShared->iPass, false, false, Result()};
        if (found != vecEntries.end()) {
            entry = *found;
            entry.iPass = pShared->iPass;
            vecEntries.erase(found);
        }
        // In the order this pass asks.
        vecEntries.push_back(entry);
    }
    pShared->wake.notify_one();
    return false;
}

bool PictureDecoders::isInProcess() const
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    return pShared->bInProcess;
}

int PictureDecoders::runningWorkers() const
{
    const std::lock_guard<std::mutex> lock(pShared->mutex);
    return pShared->iRunning;
}

void PictureDecoders::runWorker(std::shared_ptr<Shared> _pShared, QString _sProgram)
{
    Shared &shared = *_pShared;
    PictureWorkerClient client(_sProgram, shared.limits);
    // Takes the mutex itself, so it may be called only while this thread does not hold it.
    const auto isStopped = [&shared] {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        return shared.bStop;
    };
    bool bRunning = false;
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        const auto isWaiting = [](const Shared::Entry &_entry) { return !_entry.bTaken; };
        shared.wake.wait(lock, [&] {
            return shared.bStop ||
                   std::any_of(shared.vecEntries.begin(), shared.vecEntries.end(), isWaiting);
        });
        if (shared.bStop)
            break;
        // The wait ended without a stop, so a waiting entry is there to find.
        auto next = std::find_if(shared.vecEntries.begin(), shared.vecEntries.end(), isWaiting);
        next->bTaken = true;
        // Copied, because take() and endPass() may move or erase entries once the lock is
        // released.
        const PictureWorker::Request request = next->request;
        const bool bInProcess = shared.bInProcess;
        shared.iInProcessBusy += bInProcess ? 1 : 0;
        lock.unlock();

        Result result;
        bool bHere = bInProcess;
        if (!bHere) {
            const PictureWorkerClient::Outcome outcome =
                client.decode(request, result.picture, shared.budget, isStopped);
            result.bChanged = outcome == PictureWorkerClient::Outcome::Changed;
            bHere = outcome == PictureWorkerClient::Outcome::Unavailable;
        }
        if (bHere) {
            if (!bInProcess) {
                qCDebug(lcPictures, "pictures are decoded in the saver's own process: no "
                                    "picture worker starts");
                const std::lock_guard<std::mutex> relock(shared.mutex);
                shared.bInProcess = true;
                // Not counted before the decode, as a worker was expected to do it; counted here
                // once, to match the decrement below.
                ++shared.iInProcessBusy;
            }
            const PictureWorker::Answer answer = PictureWorker::answer(request, false);
            result = Result{answer.status == PictureWorker::Status::Changed, answer.picture};
        }

        lock.lock();
        shared.iInProcessBusy -= bHere ? 1 : 0;
        if (client.isRunning() && !bRunning)
            qCDebug(lcPictures, "a picture worker runs");
        // A worker just started adds 1 - 0, one that has ended 0 - 1, and no change adds 0.
        shared.iRunning += int(client.isRunning()) - int(bRunning);
        bRunning = client.isRunning();
        shared.wake.notify_all();
        const auto taken = findRequest(shared.vecEntries, request);
        if (taken != shared.vecEntries.end()) {
            taken->bDone = true;
            taken->result = result;
        }
        if (shared.bStop)
            break;
        lock.unlock();
        // Called without the lock, so that the callback can call take(), which locks the same
        // mutex.
        shared.arrived();
        lock.lock();
    }
    shared.iRunning -= int(bRunning);
    shared.wake.notify_all();
    // Released first, so that ending the worker holds up no other thread.
    lock.unlock();
    client.end();
}
