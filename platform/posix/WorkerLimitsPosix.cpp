#include "platform/WorkerLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

struct WorkerLimits::Job {
};

WorkerLimits::WorkerLimits(const qint64 &) {}

WorkerLimits::~WorkerLimits() = default;

bool WorkerLimits::adopt(const qint64 &) const
{
    return true;
}

bool WorkerLimits::limitSelf(const qint64 &_iParent, const qint64 &_iMemoryBytes)
{
#ifdef Q_OS_LINUX
    // Killed when the thread that started us ends, which the program's end does.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
#endif
    // A parent that went before the line above leaves us to another process.
    if (qint64(::getppid()) != _iParent)
        return false;
    const rlimit limit{rlim_t(_iMemoryBytes), rlim_t(_iMemoryBytes)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}
