#pragma once

#include "book/pictures/PictureWorker.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Decodes pictures on a few workers side by side (PictureWorkerClient, each on a thread of its
// own), so that one slow picture holds up one worker and never the pages after it. A decode
// that passes its budget is given up: its worker is killed, and the picture counts as one
// that gives none. Asked for in passes: the pictures a pass asks for are decoded in the order
// asked, and those that the last whole pass no longer asked for are dropped, decoded or not.
// Where the program is not the saver, or does not answer as a worker, pictures are decoded in
// this process instead, on the thread that asks, as they are asked for, without a budget or a
// bound: tests and benchmarks that link the pictures are never started as workers.
class PictureDecoders
{
public:
    // What a decode gives.
    struct Result {
        // The file changed while it was read: ask again.
        bool bChanged = false;
        // Null when the file gives none, its decoder failed or it was given up.
        QImage picture;
    };

    // How long one decode may take: the largest picture a reader accepts takes a few seconds
    // on a busy machine.
    static constexpr std::chrono::milliseconds kBudget{10000};
    static constexpr int kWorkers = 2;

    // Workers of _sProgram (this program when empty), when it is the saver; _arrived is called, on
    // a worker's thread, whenever a result is ready.
    PictureDecoders(const std::function<void()> &_arrived, const QString &_sProgram = QString(),
                    const std::chrono::milliseconds &_budget = kBudget);
    // Kills the workers; waits a little only for decodes in this process.
    ~PictureDecoders();
    PictureDecoders(const PictureDecoders &) = delete;
    PictureDecoders &operator=(const PictureDecoders &) = delete;

    // Kills the workers and decodes nothing more; returns at once.
    void stop();

    void beginPass();
    // Drops what this pass did not ask for.
    void endPass();
    // The result for _request once decoded, which it hands over once; false while it is on its
    // way, and it is asked for (again) by this. Without workers, decodes it there and then.
    bool take(const PictureWorker::Request &_request, Result &_result);

    // Whether pictures are decoded in this process.
    bool isInProcess() const;
    // Workers running now; for tests and measurements.
    int runningWorkers() const;

private:
    struct Shared;
    static void runWorker(std::shared_ptr<Shared> _pShared, QString _sProgram);

    std::shared_ptr<Shared> pShared;
};
