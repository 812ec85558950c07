// How many times the calling thread has slept so far: each wait for an event
// or for a time that blocked it (a voluntary context switch). Unlike a
// duration, it does not change with the machine's load: a call that took a
// message already queued leaves it as it was, one that went to sleep first
// does not.
#pragma once

#include <sys/resource.h>

inline long thread_sleeps()
{
    rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}
