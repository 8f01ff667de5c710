/* A probe preloaded into ardour7-lua (LD_PRELOAD): it notes every call of
 * ARDOUR::Session::set_dirty() and ::unset_dirty(bool) in the file named by
 * ORLAVEX_DIRTY_LOG, one line each, and then lets Ardour's own function run.
 * Ardour 7.3's Lua can mark a session dirty but not ask whether it is; a
 * set_dirty call after a save is what makes a saved session modified again
 * (Ardour ignores it only while loading, or when the session is dirty
 * already), so the log tells whether a saved session stays clean.
 *
 * Both are non-virtual members: on the Itanium C++ ABI they take `this` as
 * their first argument, which is how they are declared here. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void note(const char* line) {
    const char* path = getenv("ORLAVEX_DIRTY_LOG");
    if (path == NULL) return;
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) return;
    ssize_t written = write(fd, line, strlen(line));
    (void)written;
    close(fd);
}

typedef void (*SetDirty)(void*);
typedef void (*UnsetDirty)(void*, int);

void _ZN6ARDOUR7Session9set_dirtyEv(void* self) {
    static SetDirty next = NULL;
    if (next == NULL) next = (SetDirty)dlsym(RTLD_NEXT, "_ZN6ARDOUR7Session9set_dirtyEv");
    note("set_dirty\n");
    if (next != NULL) next(self);
}

void _ZN6ARDOUR7Session11unset_dirtyEb(void* self, int emit) {
    static UnsetDirty next = NULL;
    if (next == NULL) next = (UnsetDirty)dlsym(RTLD_NEXT, "_ZN6ARDOUR7Session11unset_dirtyEb");
    note("unset_dirty\n");
    if (next != NULL) next(self, emit);
}
