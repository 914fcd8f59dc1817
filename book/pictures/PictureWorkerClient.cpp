/*
 * Sends one picture request at a time to a child process and turns the bytes that come back into
 * an image or an outcome. A decode starts the process if none runs, writes the request, then reads
 * a fixed header and, for a picture, its rows. Requests and answers are matched only by their
 * order, so an exchange that breaks off ends the process, and the next decode begins with a new
 * one.
 */
#include "book/pictures/PictureWorkerClient.h"

#include <cstring>

PictureWorkerClient::PictureWorkerClient(const QString &_sProgram, const WorkerLimits &_limits)
    : pProcess(std::make_unique<WorkerProcess>(_sProgram, PictureWorker::arguments(),
                                               QByteArray(PictureWorker::kGreeting), _limits))
{
}

PictureWorkerClient::~PictureWorkerClient() = default;

bool PictureWorkerClient::isRunning() const
{
    return pProcess->isRunning();
}

void PictureWorkerClient::end()
{
    pProcess->end();
}

PictureWorkerClient::Outcome PictureWorkerClient::start(const std::function<bool()> &_isStopped)
{
    const WorkerProcess::Wait started = pProcess->start(_isStopped);
    // Picture only means ready here: no image exists yet, and decode() goes on to the request on
    // this value alone.
    if (started == WorkerProcess::Wait::Ready)
        return Outcome::Picture;
    return started == WorkerProcess::Wait::Ended ? Outcome::Unavailable : ended(started);
}

// Kills the worker before translating the wait, since a late or half-read answer would otherwise
// be taken for the next request's.
PictureWorkerClient::Outcome PictureWorkerClient::ended(const WorkerProcess::Wait &_wait)
{
    end();
    switch (_wait) {
    case WorkerProcess::Wait::TimedOut:
        return Outcome::GivenUp;
    case WorkerProcess::Wait::Stopped:
        return Outcome::Stopped;
    default:
        // A crash, or an allocation past the bound.
        return Outcome::None;
    }
}

PictureWorkerClient::Outcome PictureWorkerClient::decode(const PictureWorker::Request &_request,
                                                         QImage &_picture,
                                                         const std::chrono::milliseconds &_budget,
                                                         const std::function<bool()> &_isStopped)
{
    if (!isRunning()) {
        const Outcome started = start(_isStopped);
        if (started != Outcome::Picture)
            return started;
    }
    // The budget starts with the request, not with the worker's start.
    const Clock::time_point deadline = Clock::now() + _budget;
    const QByteArray sRequest = PictureWorker::encode(_request);
    // A worker that died between two requests shows up here; this picture gets None, and the next
    // call starts another worker.
    if (!pProcess->write(sRequest))
        return ended(WorkerProcess::Wait::Ended);
    return read(_request, _picture, deadline, _isStopped);
}

PictureWorkerClient::Outcome PictureWorkerClient::read(const PictureWorker::Request &_request,
                                                       QImage &_picture,
                                                       const Clock::time_point &_deadline,
                                                       const std::function<bool()> &_isStopped)
{
    const WorkerProcess::Wait header =
        pProcess->waitFor(PictureWorker::kAnswerHeaderBytes, _deadline, _isStopped);
    if (header != WorkerProcess::Wait::Ready)
        return ended(header);
    QSize size;
    const PictureWorker::Status status =
        PictureWorker::parseHeader(pProcess->read(PictureWorker::kAnswerHeaderBytes), size);
    // None and Changed are a header without rows, so nothing is left unread and the worker stays
    // for the next request.
    if (status == PictureWorker::Status::None)
        return Outcome::None;
    if (status == PictureWorker::Status::Changed)
        return Outcome::Changed;
    // A picture is never larger than its page; anything else is no answer of a worker.
    if (status != PictureWorker::Status::Picture || size.isEmpty() ||
        size.width() > _request.sizePage.width() || size.height() > _request.sizePage.height())
        return ended(WorkerProcess::Wait::Ended);
    // The rows share the header's deadline: with a budget of 5000 ms and a header after 4000, they
    // have 1000 left. A picture of 100 x 50 waits for 20000 bytes.
    const WorkerProcess::Wait rows =
        pProcess->waitFor(PictureWorker::rowBytes(size), _deadline, _isStopped);
    if (rows != WorkerProcess::Wait::Ready)
        return ended(rows);
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return ended(WorkerProcess::Wait::Ended);
    if (!pProcess->read(reinterpret_cast<char *>(picture.bits()), PictureWorker::rowBytes(size)))
        return ended(WorkerProcess::Wait::Ended);
    // Set only once all rows are in; every other outcome leaves the caller's image as it was.
    _picture = picture;
    return Outcome::Picture;
}
