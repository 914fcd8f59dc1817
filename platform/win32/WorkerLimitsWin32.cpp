/*
 * Holds helper processes in a Windows job object: the constructor creates it and sets its limits,
 * and adopt() puts a running process into it by its id. When the job could not be created the
 * handle stays null, and adopt() returns false.
 */
#include "platform/WorkerLimits.h"

#include <windows.h>

struct WorkerLimits::Job {
    HANDLE handle = nullptr;
};

WorkerLimits::WorkerLimits(const qint64 &_iMemoryBytes) : pJob(std::make_unique<Job>())
{
    pJob->handle = ::CreateJobObjectW(nullptr, nullptr);
    if (!pJob->handle)
        return;
    // The handle closes with the program, however it ends, and takes the helpers with it.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    info.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    // The limit counts for each process by itself, not for the job's sum: two adopted helpers may
    // each commit this much.
    info.ProcessMemoryLimit = SIZE_T(_iMemoryBytes);
    ::SetInformationJobObject(pJob->handle, JobObjectExtendedLimitInformation, &info, sizeof(info));
}

WorkerLimits::~WorkerLimits()
{
    if (pJob->handle)
        ::CloseHandle(pJob->handle);
}

bool WorkerLimits::adopt(const qint64 &_iPid) const
{
    if (!pJob->handle)
        return false;
    // Assigning a process to a job needs exactly these two rights. Membership outlasts this
    // handle, so it is closed whether or not the assignment worked.
    HANDLE process = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(_iPid));
    if (!process)
        return false;
    const bool bAdopted = ::AssignProcessToJobObject(pJob->handle, process) != 0;
    ::CloseHandle(process);
    return bAdopted;
}

bool WorkerLimits::limitSelf(const qint64 &, const qint64 &)
{
    // The program's job object holds the bounds.
    return true;
}
