#include "book/pictures/PictureWorkerClient.h"

#include "platform/WorkerLimits.h"

#include <QProcess>

#include <cstring>

namespace
{
// How often a wait looks whether it is asked to stop.
constexpr int kPollMs = 40;
// A worker that has not said its first words in this time, on a machine busy with other
// things, is given up; so is one that does not go when it is killed.
constexpr std::chrono::milliseconds kStartWait(15000);
constexpr int kKillWaitMs = 200;
} // namespace

PictureWorkerClient::PictureWorkerClient(const QString &_sProgram, const WorkerLimits &_limits)
    : sProgram(_sProgram), limits(_limits)
{
}

PictureWorkerClient::~PictureWorkerClient()
{
    end();
}

bool PictureWorkerClient::isRunning() const
{
    return pProcess && pProcess->state() != QProcess::NotRunning;
}

void PictureWorkerClient::end()
{
    if (!pProcess)
        return;
    pProcess->kill();
    // One that the kernel holds in a file system that does not answer dies when the file
    // system lets it go; nothing waits for that.
    if (!pProcess->waitForFinished(kKillWaitMs))
        pProcess.release();
    pProcess.reset();
}

PictureWorkerClient::Outcome PictureWorkerClient::start(const std::function<bool()> &_isStopped)
{
    pProcess = std::make_unique<QProcess>();
    // What a decoder says goes where the saver's own messages go.
    pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pProcess->start(sProgram, PictureWorker::arguments());
    if (!pProcess->waitForStarted() || !limits.adopt(pProcess->processId())) {
        end();
        return Outcome::None;
    }
    const qint64 iGreeting = qint64(std::strlen(PictureWorker::kGreeting));
    const Wait wait = waitFor(iGreeting, Clock::now() + kStartWait, _isStopped);
    if (wait != Wait::Ready)
        return wait == Wait::Ended ? Outcome::Unavailable : ended(wait);
    if (pProcess->read(iGreeting) != PictureWorker::kGreeting) {
        end();
        return Outcome::Unavailable;
    }
    return Outcome::Picture;
}

PictureWorkerClient::Wait PictureWorkerClient::waitFor(const qint64 &_iBytes,
                                                       const Clock::time_point &_deadline,
                                                       const std::function<bool()> &_isStopped)
{
    while (pProcess->bytesAvailable() < _iBytes) {
        if (_isStopped())
            return Wait::Stopped;
        if (pProcess->state() == QProcess::NotRunning)
            return Wait::Ended;
        if (Clock::now() >= _deadline)
            return Wait::TimedOut;
        if (!pProcess->waitForReadyRead(kPollMs) && pProcess->state() == QProcess::NotRunning &&
            pProcess->bytesAvailable() < _iBytes)
            return Wait::Ended;
    }
    return Wait::Ready;
}

PictureWorkerClient::Outcome PictureWorkerClient::ended(const Wait &_wait)
{
    end();
    switch (_wait) {
    case Wait::TimedOut:
        return Outcome::GivenUp;
    case Wait::Stopped:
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
    if (pProcess->write(sRequest) != sRequest.size())
        return ended(Wait::Ended);
    return read(_request, _picture, deadline, _isStopped);
}

PictureWorkerClient::Outcome PictureWorkerClient::read(const PictureWorker::Request &_request,
                                                       QImage &_picture,
                                                       const Clock::time_point &_deadline,
                                                       const std::function<bool()> &_isStopped)
{
    const Wait header = waitFor(PictureWorker::kAnswerHeaderBytes, _deadline, _isStopped);
    if (header != Wait::Ready)
        return ended(header);
    QSize size;
    const PictureWorker::Status status =
        PictureWorker::parseHeader(pProcess->read(PictureWorker::kAnswerHeaderBytes), size);
    if (status == PictureWorker::Status::None)
        return Outcome::None;
    if (status == PictureWorker::Status::Changed)
        return Outcome::Changed;
    // A picture is never larger than its page; anything else is no answer of a worker.
    if (status != PictureWorker::Status::Picture || size.isEmpty() ||
        size.width() > _request.sizePage.width() || size.height() > _request.sizePage.height())
        return ended(Wait::Ended);
    const Wait rows = waitFor(PictureWorker::rowBytes(size), _deadline, _isStopped);
    if (rows != Wait::Ready)
        return ended(rows);
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull())
        return ended(Wait::Ended);
    if (pProcess->read(reinterpret_cast<char *>(picture.bits()), PictureWorker::rowBytes(size)) !=
        PictureWorker::rowBytes(size))
        return ended(Wait::Ended);
    _picture = picture;
    return Outcome::Picture;
}
