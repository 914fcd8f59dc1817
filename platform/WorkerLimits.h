#pragma once

#include <QtGlobal>

#include <memory>

// The bounds a helper process of the program runs under: it dies with the program, and it
// cannot take more than a bound of memory. On Linux the helper sets them on itself as it
// starts (it dies with the thread that started it); on Windows the program puts each helper
// into a job object that kills it when the program's handle goes, whatever ends the program.
class WorkerLimits
{
public:
    // For the program: the job its helpers are put into; nothing is held on Linux.
    explicit WorkerLimits(const qint64 &_iMemoryBytes);
    ~WorkerLimits();
    WorkerLimits(const WorkerLimits &) = delete;
    WorkerLimits &operator=(const WorkerLimits &) = delete;
    // Puts the helper with process id _iPid under the bounds; false when it could not be.
    bool adopt(const qint64 &_iPid) const;

    // For the helper, first thing: ends with the program whose process id is _iParent, and
    // takes no more than _iMemoryBytes of address space. False when the program is gone
    // already, or was never its parent.
    static bool limitSelf(const qint64 &_iParent, const qint64 &_iMemoryBytes);

private:
    struct Job;
    std::unique_ptr<Job> pJob;
};
