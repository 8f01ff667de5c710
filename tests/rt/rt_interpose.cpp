/*
 * Replaces libc's allocation, locking, waiting and I/O calls with wrappers that tally a call and
 * then forward it to the real function. Each wrapper first calls note, which charges the call to
 * its function when the current thread's audio flag is set. The scope classes set and restore that
 * flag, and the violation functions read and reset the tallies. The allocator wrappers forward
 * straight to glibc's entry points, while the others find their target through RT_NEXT on first
 * use and keep it. A separate one-shot switch lets calloc report a failure on request.
 */
#include "rt_interpose.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// glibc's own allocator entry points, exported for exactly this use: they let
// an interposed malloc forward without dlsym (which may itself allocate).
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace rt {

namespace {

// Every interposed function, by number; the names are reported on failure.
enum Fn : int {
    // These values index both violations and kNames, so a new function needs its entry at the same
    // position in both lists, ahead of FnCount.
    FnMalloc,
    FnCalloc,
    FnRealloc,
    FnFree,
    FnPosixMemalign,
    FnAlignedAlloc,
    FnMemalign,
    FnMutexLock,
    FnMutexTrylock,
    FnMutexTimedlock,
    FnMutexUnlock,
    FnCondWait,
    FnCondTimedwait,
    FnRwlockRdlock,
    FnRwlockWrlock,
    FnOnce,
    FnJoin,
    FnSemWait,
    FnSemTimedwait,
    FnNanosleep,
    FnClockNanosleep,
    FnUsleep,
    FnSleep,
    FnSchedYield,
    FnSyscall,
    FnOpen,
    FnRead,
    FnWrite,
    FnClose,
    FnFwrite,
    FnFputs,
    FnFputc,
    FnCount
};

// Must follow the order of Fn. A missing entry in the middle shifts the later names, and a list
// that is too short still compiles but leaves null pointers at its end, which violationNames would
// turn into strings.
constexpr const char* kNames[FnCount] = {"malloc",
                                         "calloc",
                                         "realloc",
                                         "free",
                                         "posix_memalign",
                                         "aligned_alloc",
                                         "memalign",
                                         "pthread_mutex_lock",
                                         "pthread_mutex_trylock",
                                         "pthread_mutex_timedlock",
                                         "pthread_mutex_unlock",
                                         "pthread_cond_wait",
                                         "pthread_cond_timedwait",
                                         "pthread_rwlock_rdlock",
                                         "pthread_rwlock_wrlock",
                                         "pthread_once",
                                         "pthread_join",
                                         "sem_wait",
                                         "sem_timedwait",
                                         "nanosleep",
                                         "clock_nanosleep",
                                         "usleep",
                                         "sleep",
                                         "sched_yield",
                                         "syscall",
                                         "open",
                                         "read",
                                         "write",
                                         "close",
                                         "fwrite",
                                         "fputs",
                                         "fputc"};

// Plain thread-local words: reading them neither allocates nor locks.
thread_local bool insideAudio = false;
// One tally per Fn, shared by all threads, although a thread adds to it only while its own
// insideAudio is set.
std::atomic<long> violations[FnCount];
std::atomic<bool> counting{false};
std::atomic<long> counted{0};

// Runs inside malloc itself, so it must not call anything that allocates, locks or prints, or it
// would re-enter the wrappers. The two tallies are independent: with counting on, a call inside an
// audio callback adds to both. Relaxed order is enough because the numbers guard no other data.
void note(Fn fn) {
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(1, std::memory_order_relaxed);
    if (insideAudio) violations[fn].fetch_add(1, std::memory_order_relaxed);
}

// The next definition of `name` (libc's), looked up once.
template <typename F>
F nextDefinition(const char* name, std::atomic<void*>& cache) {
    // Two threads may both find the cache empty and both look the name up; they get the same
    // address, so the second store changes nothing.
    void* p = cache.load(std::memory_order_acquire);
    if (p == nullptr) {
        p = dlsym(RTLD_NEXT, name);
        // Without a real function to forward to, the wrapper could only call a null pointer, so
        // the program stops here instead.
        if (p == nullptr) std::abort();
        cache.store(p, std::memory_order_release);
    }
    return reinterpret_cast<F>(p);
}

// A macro, so that each wrapper gets its own static cache. Were the cache inside the template,
// functions of one type, such as pthread_mutex_lock and pthread_mutex_unlock, would share it and
// call each other's target. The constant initialiser needs no run-time guard, so reaching the
// cache takes no lock. It declares `real` in the caller's scope.
#define RT_NEXT(type, name)                   \
    static std::atomic<void*> cache{nullptr}; \
    const auto real = rt::nextDefinition<type>(name, cache)

}  // namespace

// The old value is saved before the flag is set, so scopes nest: audio, then host, then audio
// gives true, false, true, and the destructors step back through the same values. A scope must end
// on the thread that opened it, in reverse order of opening.
AudioCallbackScope::AudioCallbackScope() : previous_(insideAudio) {
    insideAudio = true;
}
AudioCallbackScope::~AudioCallbackScope() {
    insideAudio = previous_;
}
HostCodeScope::HostCodeScope() : previous_(insideAudio) {
    insideAudio = false;
}
HostCodeScope::~HostCodeScope() {
    insideAudio = previous_;
}

// Sums the slots one by one, so the total is exact only when no thread is inside an audio callback
// meanwhile.
long violationCount() {
    long total = 0;
    for (const auto& v : violations) total += v.load();
    return total;
}

// Builds text such as "malloc x2, free x1", in the order of Fn and without the functions that were
// not called. The string may allocate, so a call from inside an audio region could add to the very
// tallies being read.
std::string violationNames() {
    std::string names;
    for (int i = 0; i < FnCount; ++i) {
        const long n = violations[i].load();
        if (n == 0) continue;
        if (!names.empty()) names += ", ";
        names += std::string(kNames[i]) + " x" + std::to_string(n);
    }
    return names;
}

void clearViolations() {
    for (auto& v : violations) v.store(0);
}

// Both switching on and switching off set the count back to zero, so countedCalls has to be read
// before countAll(false).
void countAll(bool on) {
    counted.store(0);
    counting.store(on);
}

long countedCalls() {
    return counted.load();
}

namespace {
// Smallest request in bytes that is to fail; 0 means no failure is pending.
std::atomic<size_t> failCallocFrom{0};
}  // namespace

// Passing 0 withdraws a failure that no calloc has used up yet.
void failNextLargeCalloc(size_t minBytes) {
    failCallocFrom.store(minBytes);
}

// The exchange back to 0 makes the failure happen once: if two threads arrive with large requests
// together, only the one whose exchange succeeds gets true. With a threshold of 4096, a request
// for 4000 bytes passes and leaves it pending, one for 2 times 2048 fails, and the next one
// passes.
bool takeCallocFailure(size_t bytes) {
    size_t from = failCallocFrom.load();
    return from != 0 && bytes >= from && failCallocFrom.compare_exchange_strong(from, 0);
}

}  // namespace rt

using rt::note;

extern "C" {

void* malloc(size_t size) {
    note(rt::FnMalloc);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note(rt::FnCalloc);
    // The first test avoids dividing by zero and the second keeps the product from wrapping round
    // to a small number. A request that would overflow skips the switch and goes to libc as it is.
    if (size != 0 && count <= SIZE_MAX / size && rt::takeCallocFailure(count * size))
        return nullptr;
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    note(rt::FnRealloc);
    return __libc_realloc(p, size);
}
void free(void* p) {
    note(rt::FnFree);
    __libc_free(p);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    note(rt::FnPosixMemalign);
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16, so
    // 24 is refused. Errors are returned as codes, and `out` is left unwritten.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* aligned_alloc(size_t alignment, size_t size) {
    note(rt::FnAlignedAlloc);
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    note(rt::FnMemalign);
    return __libc_memalign(alignment, size);
}

// This and the wrappers below count before they forward, so a call that blocks or fails is counted
// too. Nothing runs after the real call, which leaves its result and errno as the caller expects.
int pthread_mutex_lock(pthread_mutex_t* m) {
    note(rt::FnMutexLock);
    RT_NEXT(int (*)(pthread_mutex_t*), "pthread_mutex_lock");
    return real(m);
}
// Counted whether or not the lock was free, although it never waits.
int pthread_mutex_trylock(pthread_mutex_t* m) {
    note(rt::FnMutexTrylock);
    RT_NEXT(int (*)(pthread_mutex_t*), "pthread_mutex_trylock");
    return real(m);
}
int pthread_mutex_timedlock(pthread_mutex_t* m, const struct timespec* t) {
    note(rt::FnMutexTimedlock);
    RT_NEXT(int (*)(pthread_mutex_t*, const struct timespec*), "pthread_mutex_timedlock");
    return real(m, t);
}
int pthread_mutex_unlock(pthread_mutex_t* m) {
    note(rt::FnMutexUnlock);
    RT_NEXT(int (*)(pthread_mutex_t*), "pthread_mutex_unlock");
    return real(m);
}
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    note(rt::FnCondWait);
    RT_NEXT(int (*)(pthread_cond_t*, pthread_mutex_t*), "pthread_cond_wait");
    return real(c, m);
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t) {
    note(rt::FnCondTimedwait);
    RT_NEXT(int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*),
            "pthread_cond_timedwait");
    return real(c, m, t);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    note(rt::FnRwlockRdlock);
    RT_NEXT(int (*)(pthread_rwlock_t*), "pthread_rwlock_rdlock");
    return real(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    note(rt::FnRwlockWrlock);
    RT_NEXT(int (*)(pthread_rwlock_t*), "pthread_rwlock_wrlock");
    return real(l);
}
// Counted even when the initialiser has already run. On a first call, `init` runs on this thread,
// so its own interposed calls are noted in the same region.
int pthread_once(pthread_once_t* once, void (*init)()) {
    note(rt::FnOnce);
    RT_NEXT(int (*)(pthread_once_t*, void (*)()), "pthread_once");
    return real(once, init);
}
int pthread_join(pthread_t t, void** result) {
    note(rt::FnJoin);
    RT_NEXT(int (*)(pthread_t, void**), "pthread_join");
    return real(t, result);
}
int sem_wait(sem_t* s) {
    note(rt::FnSemWait);
    RT_NEXT(int (*)(sem_t*), "sem_wait");
    return real(s);
}
int sem_timedwait(sem_t* s, const struct timespec* t) {
    note(rt::FnSemTimedwait);
    RT_NEXT(int (*)(sem_t*, const struct timespec*), "sem_timedwait");
    return real(s, t);
}
int nanosleep(const struct timespec* d, struct timespec* rem) {
    note(rt::FnNanosleep);
    RT_NEXT(int (*)(const struct timespec*, struct timespec*), "nanosleep");
    return real(d, rem);
}
int clock_nanosleep(clockid_t c, int flags, const struct timespec* d, struct timespec* rem) {
    note(rt::FnClockNanosleep);
    RT_NEXT(int (*)(clockid_t, int, const struct timespec*, struct timespec*), "clock_nanosleep");
    return real(c, flags, d, rem);
}
int usleep(useconds_t us) {
    note(rt::FnUsleep);
    RT_NEXT(int (*)(useconds_t), "usleep");
    return real(us);
}
unsigned int sleep(unsigned int s) {
    note(rt::FnSleep);
    RT_NEXT(unsigned int (*)(unsigned int), "sleep");
    return real(s);
}
int sched_yield() {
    note(rt::FnSchedYield);
    RT_NEXT(int (*)(), "sched_yield");
    return real();
}
// Futex waits of the standard library arrive here.
long syscall(long number, ...) {
    note(rt::FnSyscall);
    va_list args;
    va_start(args, number);
    // A variable argument list cannot be handed on as it came, so six words, the most a Linux
    // system call takes, are read and passed on.
    long a[6];
    for (long& v : a) v = va_arg(args, long);
    va_end(args);
    RT_NEXT(long (*)(long, ...), "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
int open(const char* path, int flags, ...) {
    note(rt::FnOpen);
    va_list args;
    va_start(args, flags);
    const unsigned mode = va_arg(args, unsigned);
    va_end(args);
    RT_NEXT(int (*)(const char*, int, ...), "open");
    // The mode matters only when the flags ask for a file to be created; it is forwarded so that
    // such a file gets the caller's permissions.
    return real(path, flags, mode);
}
ssize_t read(int fd, void* buffer, size_t size) {
    note(rt::FnRead);
    RT_NEXT(ssize_t(*)(int, void*, size_t), "read");
    return real(fd, buffer, size);
}
ssize_t write(int fd, const void* buffer, size_t size) {
    note(rt::FnWrite);
    RT_NEXT(ssize_t(*)(int, const void*, size_t), "write");
    return real(fd, buffer, size);
}
int close(int fd) {
    note(rt::FnClose);
    RT_NEXT(int (*)(int), "close");
    return real(fd);
}
// Buffered output may reach the descriptor only at a later flush, so the stdio calls are counted
// in their own right and not left to write.
size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
    note(rt::FnFwrite);
    RT_NEXT(size_t(*)(const void*, size_t, size_t, FILE*), "fwrite");
    return real(data, size, count, f);
}
int fputs(const char* s, FILE* f) {
    note(rt::FnFputs);
    RT_NEXT(int (*)(const char*, FILE*), "fputs");
    return real(s, f);
}
int fputc(int c, FILE* f) {
    note(rt::FnFputc);
    RT_NEXT(int (*)(int, FILE*), "fputc");
    return real(c, f);
}

}  // extern "C"
