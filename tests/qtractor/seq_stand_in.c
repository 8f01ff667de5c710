/* A stand-in for the ALSA sequencer, for running Qtractor where there is no
 * /dev/snd/seq: every call on the sequencer handle succeeds and no client,
 * port or event ever appears. Loaded with LD_PRELOAD. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

/* The library's types are only passed through, never looked into: no ALSA
 * headers are needed. */
typedef void snd_seq_t;
typedef void snd_seq_event_t;
typedef void snd_seq_client_info_t;
typedef void snd_seq_port_info_t;
typedef void snd_seq_queue_status_t;
typedef void snd_seq_queue_tempo_t;
typedef void snd_seq_queue_timer_t;
typedef void snd_seq_query_subscribe_t;
typedef void snd_seq_remove_events_t;
typedef void snd_seq_port_subscribe_t;

/* Qtractor polls the sequencer's descriptor: the read end of a pipe that
 * nothing writes to never wakes it. */
static int quietPipe[2] = {-1, -1};
/* Only the address counts: it gives the caller a non-null pointer to pass back, and every open
   hands out the same one. */
static char handle[64];

int snd_seq_open(snd_seq_t** seq, const char* name, int streams, int mode) {
    (void)name;
    (void)streams;
    (void)mode;
    /* The pipe is made by the first successful open and kept. A second open finds quietPipe[0] at
       0 or above and skips pipe(). On failure *seq is left unset. */
    if (quietPipe[0] < 0 && pipe(quietPipe) != 0) return -ENOMEM;
    *seq = (snd_seq_t*)handle;
    return 0;
}
int snd_seq_close(snd_seq_t* seq) {
    (void)seq;
    /* Nothing is released: the pipe stays open for the life of the process, so a descriptor still
       being polled remains valid and the next open reuses it. */
    return 0;
}
int snd_seq_set_client_name(snd_seq_t* seq, const char* name) {
    (void)seq;
    (void)name;
    return 0;
}
int snd_seq_client_id(snd_seq_t* seq) {
    (void)seq;
    return 128;
}
/* Counts up from 0 across all opens. Deleting a port or closing does not turn it back: create,
   create, delete, create gives 0, 1, then 2. */
static int nextPort = 0;
int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps,
                               unsigned int type) {
    (void)seq;
    (void)name;
    (void)caps;
    (void)type;
    return nextPort++;
}
int snd_seq_delete_simple_port(snd_seq_t* seq, int port) {
    (void)seq;
    (void)port;
    return 0;
}
int snd_seq_alloc_queue(snd_seq_t* seq) {
    (void)seq;
    /* The queue number is 0 each time, and the calls that take a queue ignore it. */
    return 0;
}
int snd_seq_free_queue(snd_seq_t* seq, int q) {
    (void)seq;
    (void)q;
    return 0;
}
int snd_seq_control_queue(snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev) {
    (void)seq;
    (void)q;
    (void)type;
    (void)value;
    (void)ev;
    return 0;
}
int snd_seq_drain_output(snd_seq_t* seq) {
    (void)seq;
    return 0;
}
int snd_seq_drop_input(snd_seq_t* seq) {
    (void)seq;
    return 0;
}
int snd_seq_drop_output(snd_seq_t* seq) {
    (void)seq;
    return 0;
}
int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev) {
    (void)seq;
    *ev = NULL;
    /* Returns at once whatever mode was opened, with *ev cleared so that no stale event pointer is
       left behind. */
    return -EAGAIN;
}
int snd_seq_event_input_pending(snd_seq_t* seq, int fetch) {
    (void)seq;
    (void)fetch;
    return 0;
}
int snd_seq_event_output(snd_seq_t* seq, snd_seq_event_t* ev) {
    (void)seq;
    (void)ev;
    /* The event is discarded and 0 reported, so nothing is ever left waiting for
       snd_seq_drain_output. */
    return 0;
}
int snd_seq_event_output_direct(snd_seq_t* seq, snd_seq_event_t* ev) {
    (void)seq;
    (void)ev;
    return 0;
}
int snd_seq_get_any_client_info(snd_seq_t* seq, int client, snd_seq_client_info_t* info) {
    (void)seq;
    (void)client;
    (void)info;
    return -ENOENT;
}
int snd_seq_get_any_port_info(snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info) {
    (void)seq;
    (void)client;
    (void)port;
    (void)info;
    return -ENOENT;
}
int snd_seq_get_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info) {
    (void)seq;
    (void)port;
    (void)info;
    /* No record of created ports is kept, so this holds even for a number just returned by
       snd_seq_create_simple_port; info is not written. */
    return -ENOENT;
}
int snd_seq_set_port_info(snd_seq_t* seq, int port, snd_seq_port_info_t* info) {
    (void)seq;
    (void)port;
    (void)info;
    return 0;
}
/* The caller reads the status it allocated: cleared, the queue stands at 0. */
int snd_seq_get_queue_status(snd_seq_t* seq, int q, snd_seq_queue_status_t* status) {
    (void)seq;
    (void)q;
    /* The status type is opaque here, so its size is asked of the real library at run time.
       RTLD_NEXT searches the objects loaded after this one. */
    size_t (*sizeOf)(void) = (size_t(*)(void))dlsym(RTLD_NEXT, "snd_seq_queue_status_sizeof");
    /* Without a known size nothing is cleared, since a guess could write past the caller's buffer. */
    if (sizeOf) memset(status, 0, sizeOf());
    return 0;
}
int snd_seq_get_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) {
    (void)seq;
    (void)q;
    (void)tempo;
    return 0;
}
int snd_seq_set_queue_tempo(snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo) {
    (void)seq;
    (void)q;
    (void)tempo;
    return 0;
}
int snd_seq_set_queue_timer(snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer) {
    (void)seq;
    (void)q;
    (void)timer;
    return 0;
}
int snd_seq_poll_descriptors_count(snd_seq_t* seq, short events) {
    (void)seq;
    (void)events;
    /* Must agree with snd_seq_poll_descriptors, which fills one entry: callers size their array by
       this count. */
    return 1;
}
int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space,
                             short events) {
    (void)seq;
    if (space < 1) return 0;
    /* Until snd_seq_open has made the pipe this is -1, which poll() ignores. The write end must
       stay open too: closing it would make poll() report a hang-up. */
    pfds[0].fd = quietPipe[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}
int snd_seq_query_next_client(snd_seq_t* seq, snd_seq_client_info_t* info) {
    (void)seq;
    (void)info;
    /* An error on the first step ends a caller's enumeration loop, so its client list comes out
       empty. */
    return -ENOENT;
}
int snd_seq_query_next_port(snd_seq_t* seq, snd_seq_port_info_t* info) {
    (void)seq;
    (void)info;
    return -ENOENT;
}
int snd_seq_query_port_subscribers(snd_seq_t* seq, snd_seq_query_subscribe_t* subs) {
    (void)seq;
    (void)subs;
    return -ENOENT;
}
int snd_seq_remove_events(snd_seq_t* seq, snd_seq_remove_events_t* rm) {
    (void)seq;
    (void)rm;
    return 0;
}
int snd_seq_subscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub) {
    (void)seq;
    (void)sub;
    /* Reported as done but stored nowhere: snd_seq_query_port_subscribers still finds no
       subscriber afterwards. */
    return 0;
}
int snd_seq_unsubscribe_port(snd_seq_t* seq, snd_seq_port_subscribe_t* sub) {
    (void)seq;
    (void)sub;
    return 0;
}
