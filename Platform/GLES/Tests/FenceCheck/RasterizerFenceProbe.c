// Preloaded into the rasterizer fence check. Mesa's software rasterizer wakes
// a fence's waiters from its own threads; this library counts those wake-ups
// and aborts the process when another thread destroys the condition while
// one is being broadcast: the fence was freed under the thread that signals
// it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kSlots = 64 };
static _Atomic(void*) g_Broadcasting[kSlots];
static atomic_long g_RasterizerBroadcasts;
static __thread int t_IsRasterizerThread = -1;

long TevloProbeRasterizerBroadcasts(void) { return atomic_load(&g_RasterizerBroadcasts); }

static int IsRasterizerThread(void)
{
    if (t_IsRasterizerThread < 0)
    {
        char name[32] = {0};
        pthread_getname_np(pthread_self(), name, sizeof name);
        t_IsRasterizerThread = strncmp(name, "llvmpipe-", 9) == 0;
    }
    return t_IsRasterizerThread;
}

int pthread_cond_broadcast(pthread_cond_t* cond)
{
    static int (*next)(pthread_cond_t*);
    if (next == NULL)
        next = (int (*)(pthread_cond_t*))dlsym(RTLD_NEXT, "pthread_cond_broadcast");
    if (!IsRasterizerThread())
        return next(cond);
    atomic_fetch_add(&g_RasterizerBroadcasts, 1);
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
    {
        void* empty = NULL;
        if (atomic_compare_exchange_strong(&g_Broadcasting[i], &empty, (void*)cond))
            slot = i;
    }
    const int result = next(cond);
    if (slot >= 0)
        atomic_store(&g_Broadcasting[slot], NULL);
    return result;
}

int pthread_cond_destroy(pthread_cond_t* cond)
{
    static int (*next)(pthread_cond_t*);
    if (next == NULL)
        next = (int (*)(pthread_cond_t*))dlsym(RTLD_NEXT, "pthread_cond_destroy");
    for (int i = 0; i < kSlots; ++i)
        if (atomic_load(&g_Broadcasting[i]) == (void*)cond)
        {
            fprintf(stderr, "rasterizer fence probe: condition %p destroyed while a rasterizer thread broadcasts on it\n",
                (void*)cond);
            void* frames[32];
            backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
            abort();
        }
    return next(cond);
}
