#pragma once

#include "book/pictures/PictureWorker.h"
#include "book/pictures/WorkerProcess.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class WorkerLimits;

// One picture worker seen from the saver (a WorkerProcess): started when a picture is first
// asked for, kept for the next, killed when a decode passes its budget, crashes or the saver
// stops asking, and started again for the next picture. Blocking: meant for a thread of its
// own, which it never holds for longer than the budget, and never past a stop asked for by
// more than a moment.
class PictureWorkerClient
{
public:
    enum class Outcome {
        Picture,
        // The file gives no picture, or its decoder crashed or ran out of its memory.
        None,
        Changed,
        // The decode passed its budget and was killed.
        GivenUp,
        // Asked to stop meanwhile.
        Stopped,
        // The program is not one that can be a worker (a test's or a benchmark's own).
        Unavailable,
    };

    // A worker of _sProgram, under _limits, which outlive this.
    PictureWorkerClient(const QString &_sProgram, const WorkerLimits &_limits);
    ~PictureWorkerClient();
    PictureWorkerClient(const PictureWorkerClient &) = delete;
    PictureWorkerClient &operator=(const PictureWorkerClient &) = delete;

    // Decodes _request within _budget; _picture is set for a picture. _isStopped is asked
    // every few tens of milliseconds.
    Outcome decode(const PictureWorker::Request &_request, QImage &_picture,
                   const std::chrono::milliseconds &_budget,
                   const std::function<bool()> &_isStopped);
    // Whether a worker is running now.
    bool isRunning() const;
    // Ends the worker, if any.
    void end();

private:
    using Clock = WorkerProcess::Clock;

    Outcome start(const std::function<bool()> &_isStopped);
    Outcome read(const PictureWorker::Request &_request, QImage &_picture,
                 const Clock::time_point &_deadline, const std::function<bool()> &_isStopped);
    Outcome ended(const WorkerProcess::Wait &_wait);

    std::unique_ptr<WorkerProcess> pProcess;
};
