/*
 * Runs the meter window and its thread. editorOpen connects to the X server, builds the window,
 * paints a first frame and starts the thread; from then on run owns the snapshot, trace, view
 * state and both cairo surfaces until editorClose has joined it. Each frame reads the source,
 * works out which regions changed and repaints those, while clicks become actions in a ring queue.
 * editorIdle empties that queue on the host's thread, or run does once idle calls have stopped for
 * the time set in the options.
 */
#include "editor_window.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../display/meter_view.h"
#include "old_symbols.h"

namespace orlavex::editor {

namespace {

constexpr int32_t kQueueSize = 16;  // edits waiting for the host's GUI thread
constexpr const char* kScaleVariable = "ORLAVEX_UI_SCALE";
constexpr double kReferenceDpi = 96.0;

// The monotonic clock does not jump when the system time is set, so frame due times and idle gaps
// stay comparable.
double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A decimal number at the start of `text` ("1.5", "96"), locale-free; 0 if none.
double leadingNumber(const char* text, const char* end) {
    // For "1.5", v becomes 1, unit 0.1 and frac 0.5. Parsing stops at the first other character,
    // so "-2" and "." give 0 and ".5" gives 0.5.
    double v = 0, frac = 0, unit = 1;
    bool any = false;
    for (; text < end && *text >= '0' && *text <= '9'; ++text, any = true)
        v = v * 10 + (*text - '0');
    if (text < end && *text == '.') {
        for (++text; text < end && *text >= '0' && *text <= '9'; ++text, any = true) {
            unit /= 10;
            frac += (*text - '0') * unit;
        }
    }
    return any ? v + frac : 0;
}

// Xft.dpi from the root window's resource database; 0 if not set.
double xftDpi(xcb_connection_t* c, xcb_screen_t* screen) {
    // The length is counted in 32-bit units, so up to 64 KiB of the resource text is read.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply == nullptr) return 0;
    double dpi = 0;
    const char* text = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    // Property data carries no terminating null, so every scan below is bounded by this end
    // pointer.
    const char* end = text + length;
    constexpr const char key[] = "Xft.dpi:";
    for (const char* p = text; p + sizeof key - 1 <= end; ++p) {
        // The key counts only at the start of a line, so a longer resource name that merely ends
        // in it does not match.
        if ((p == text || p[-1] == '\n') && std::memcmp(p, key, sizeof key - 1) == 0) {
            const char* v = p + sizeof key - 1;
            while (v < end && (*v == ' ' || *v == '\t')) ++v;
            dpi = leadingNumber(v, end);
            break;
        }
    }
    std::free(reply);
    return dpi;
}

// One scale factor for everything: the environment's override, else the
// desktop's font resolution in quarter steps from 1 up.
double scaleOf(xcb_connection_t* c, xcb_screen_t* screen) {
    if (const char* s = std::getenv(kScaleVariable); s != nullptr && *s != '\0') {
        const double v = leadingNumber(s, s + std::strlen(s));
        // The override is not rounded to quarter steps; layoutFor limits it to the permitted
        // range.
        if (v > 0) return v;
    }
    const double dpi = xftDpi(c, screen);
    if (dpi <= kReferenceDpi) return 1.0;
    // Adding 0.5 before the cast rounds to the nearest quarter: 120 dpi gives 5.5, cut to 5, so
    // 1.25; 100 dpi gives about 4.67, cut to 4, so 1.0.
    const double k = static_cast<double>(static_cast<long>(dpi / kReferenceDpi * 4 + 0.5)) / 4;
    return k > display::kMaxScale ? display::kMaxScale : k;
}

// Steps to the screen number xcb_connect reported; null if the server has fewer screens. The
// result points into the connection's setup data and dies with the connection.
xcb_screen_t* screenOf(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem > 0 && i < number; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

// Searches each depth of the screen for the visual with this id, as cairo needs the full visual
// type and not just its number. The result belongs to the connection too.
xcb_visualtype_t* visualOf(xcb_screen_t* screen, xcb_visualid_t id) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id) return v.data;
        }
    }
    return nullptr;
}

}  // namespace

struct EditorWindow {
    // Written by editorOpen before the thread starts; read by all.
    OrlavexSnapshotSource source;
    EditorOptions options;
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_visualtype_t* visual;
    display::MeterLayout layout;
    // The read end sits in the thread's poll beside the X socket, so a byte written by editorClose
    // ends the wait at once.
    int wakeRead, wakeWrite;
    pthread_t thread;

    // [any] Stop request and counters.
    std::atomic<bool> stop;
    std::atomic<uint32_t> framesPainted;
    // Monotonic time of the last editorIdle call, set by the host's thread and compared by the
    // editor's.
    std::atomic<int64_t> lastIdleMs;

    // Edits: the editor thread writes, one deliverer at a time reads (the
    // host's idle, or the editor thread when the host never idles).
    display::ControlAction queue[kQueueSize];
    // Both counters run freely and are reduced modulo kQueueSize only to index. Their unsigned
    // difference is the number waiting, even across the wrap: head 2 and tail 4294967294 give 4.
    std::atomic<uint32_t> queueHead;  // next to write [editor thread]
    std::atomic<uint32_t> queueTail;  // next to deliver [deliverer]
    // Held by whichever thread is delivering, which keeps the queue at one reader.
    std::atomic<bool> delivering;

    // [editor thread] What the view shows and remembers.
    display::DisplaySnapshot shown;
    display::DisplaySnapshot next;
    display::LoudnessTrace trace;
    display::ViewState view;
    // Trace serial at the last paint; a different serial in the trace means the graph is out of
    // date.
    uint32_t paintedTraceSerial;
    bool exposed;
    // Set by a click that changed the span, so that the next frame redraws the graph even if no
    // reading moved.
    bool graphToggled;
    cairo_surface_t* backBuffer;
    cairo_surface_t* windowSurface;
};

namespace {

int64_t milliseconds() {
    return static_cast<int64_t>(monotonicSeconds() * 1000.0);
}

void pushAction(EditorWindow& w, const display::ControlAction& a) {
    const uint32_t head = w.queueHead.load(std::memory_order_relaxed);
    // The acquire pairs with the release of the tail in deliverActions: a slot is reused only
    // after its old action has been copied out.
    if (head - w.queueTail.load(std::memory_order_acquire) >= kQueueSize) return;  // full: dropped
    w.queue[head % kQueueSize] = a;
    // The release publishes the filled slot; storing the head before the action would let the
    // reader copy a half-written one.
    w.queueHead.store(head + 1, std::memory_order_release);
}

void deliverActions(EditorWindow& w) {
    // If another thread is delivering, or act itself led back into editorIdle, return instead of
    // waiting; the loop already running picks up what is queued.
    if (w.delivering.exchange(true, std::memory_order_acquire)) return;
    uint32_t tail = w.queueTail.load(std::memory_order_relaxed);
    while (tail != w.queueHead.load(std::memory_order_acquire)) {
        // Copied before the tail moves on, because the editor thread may overwrite the slot from
        // then on, even while act is still running.
        const display::ControlAction a = w.queue[tail % kQueueSize];
        w.queueTail.store(++tail, std::memory_order_release);
        if (w.source.act != nullptr) w.source.act(w.source.context, &a);
    }
    w.delivering.store(false, std::memory_order_release);
}

// Repaints the regions in `regions` into the back buffer and copies just
// those to the window.
void paint(EditorWindow& w, uint32_t regions) {
    cairo_t* cr = cairo_create(w.backBuffer);
    display::drawMeter(cr, w.layout, w.shown, w.trace, w.view, regions);
    cairo_destroy(cr);
    cairo_surface_flush(w.backBuffer);
    cr = cairo_create(w.windowSurface);
    // The bits run from 1 to 32, as RegionAll is 63. The rectangles gather in one path, so a
    // single clip and one copy serve all the regions.
    for (uint32_t bit = 1; bit < display::RegionAll; bit <<= 1) {
        if ((regions & bit) == 0) continue;
        const display::Rect r = display::regionRect(w.layout, static_cast<display::Region>(bit));
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    }
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w.backBuffer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo's pending drawing must reach the xcb connection before xcb_flush sends the requests to
    // the server.
    cairo_surface_flush(w.windowSurface);
    xcb_flush(w.connection);
    w.framesPainted.fetch_add(1, std::memory_order_relaxed);
}

// Handles the events waiting; false when the connection is gone.
bool handleEvents(EditorWindow& w) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(w.connection)) {
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        switch (e->response_type & 0x7f) {
            case XCB_EXPOSE:
                w.exposed = true;
                break;
            case XCB_BUTTON_PRESS: {
                const auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
                const bool wasLong = w.view.longSpan;
                // The click is judged against the snapshot on screen, not a newer one, so it acts
                // on what the user saw.
                const display::ControlAction a =
                    display::actionAt(w.layout, w.shown, w.view, b->event_x, b->event_y, b->detail);
                if (a.kind != display::ControlKind::None) pushAction(w, a);
                if (w.view.longSpan != wasLong) w.graphToggled = true;
                break;
            }
            default:
                break;
        }
        // xcb hands over each event as allocated memory that the caller must free.
        std::free(e);
    }
    return xcb_connection_has_error(w.connection) == 0;
}

void* run(void* arg) {
    EditorWindow& w = *static_cast<EditorWindow*>(arg);
    const double frame = 1.0 / kFramesPerSecond;
    double due = monotonicSeconds();
    pollfd fds[2] = {{xcb_get_file_descriptor(w.connection), POLLIN, 0}, {w.wakeRead, POLLIN, 0}};
    while (!w.stop.load(std::memory_order_acquire)) {
        double now = monotonicSeconds();
        if (now >= due) {
            std::memset(&w.next, 0, sizeof w.next);
            w.source.read(w.source.context, &w.next);
            // Compared before shown is overwritten below; afterwards there would be no difference
            // left to find.
            uint32_t regions = display::changedRegions(w.shown, w.next);
            std::memcpy(&w.shown, &w.next, sizeof w.shown);
            display::updateTrace(w.trace, w.shown, now);
            if (w.trace.serial != w.paintedTraceSerial) regions |= display::RegionGraph;
            if (w.graphToggled) regions |= display::RegionGraph;
            w.graphToggled = false;
            // An expose may have lost any part of the window, so all of it is painted again, once
            // per frame however many expose events came in.
            if (w.exposed) regions = display::RegionAll;
            if (regions != 0) {
                w.exposed = false;
                w.paintedTraceSerial = w.trace.serial;
                paint(w, regions);
            }
            // With a limit of 250, edits go out on the first frame that finds the last idle call
            // more than 250 ms old. act then runs on this thread, so a slow one delays painting.
            if (w.options.actWithoutIdleAfterMs > 0 &&
                milliseconds() - w.lastIdleMs.load(std::memory_order_relaxed) >
                    w.options.actWithoutIdleAfterMs) {
                deliverActions(w);
            }
            due += frame;
            // For example, with due at 1.000 s and now at 1.200 s, adding a frame gives 1.033,
            // still past, so the next frame is set to about 1.233.
            if (due < now) due = now + frame;  // fell behind: no burst to catch up
        }
        now = monotonicSeconds();
        // The extra millisecond makes up for the cut-off fraction; without it the poll could end
        // just short of due and the loop would spin with a zero timeout.
        const int timeout = due > now ? static_cast<int>((due - now) * 1000.0) + 1 : 0;
        fds[0].revents = fds[1].revents = 0;
        poll(fds, 2, timeout);
        // Runs after a timeout as well, since events may already sit in xcb's own queue where poll
        // cannot see them.
        if (!handleEvents(w)) break;  // the server went away: the window is gone
    }
    return nullptr;
}

}  // namespace

namespace {

// The size once found: a host may ask for it on every idle call, and each
// look costs a connection to the server. [any]
std::atomic<int32_t> knownWidth{0}, knownHeight{0};

}  // namespace

bool editorSize(int32_t* width, int32_t* height) {
    // A positive width read with acquire guarantees that the matching height is visible, because
    // the height is stored first. A failed look stores nothing, so the next call tries again.
    if (const int32_t w = knownWidth.load(std::memory_order_acquire); w > 0) {
        *width = w;
        *height = knownHeight.load(std::memory_order_relaxed);
        return true;
    }
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    xcb_screen_t* screen = xcb_connection_has_error(c) == 0 ? screenOf(c, number) : nullptr;
    const bool ok = screen != nullptr;
    if (ok) {
        const display::MeterLayout L = display::layoutFor(scaleOf(c, screen));
        *width = L.width;
        *height = L.height;
        knownHeight.store(L.height, std::memory_order_relaxed);
        knownWidth.store(L.width, std::memory_order_release);
    }
    // xcb_connect returns an object even when it fails, so it is released on both paths.
    xcb_disconnect(c);
    return ok;
}

EditorWindow* editorOpen(const OrlavexSnapshotSource& source, uint32_t parent,
                         EditorOptions options) {
    if (source.read == nullptr || parent == 0) return nullptr;
    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    xcb_screen_t* screen = xcb_connection_has_error(c) == 0 ? screenOf(c, number) : nullptr;
    if (screen == nullptr) {
        xcb_disconnect(c);
        return nullptr;
    }
    // The parent must exist; its visual is the one the child inherits.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent), nullptr);
    if (attributes == nullptr) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_visualtype_t* visual = visualOf(screen, attributes->visual);
    std::free(attributes);
    int pipeEnds[2];
    // The pipe is created only once the visual is known, so this failure path has no pipe ends to
    // close.
    if (visual == nullptr || pipe(pipeEnds) != 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    void* memory = std::calloc(1, sizeof(EditorWindow));
    if (memory == nullptr) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        xcb_disconnect(c);
        return nullptr;
    }
    // Constructed in calloc's memory, so editorClose must pair it with an explicit destructor call
    // and free, not delete.
    EditorWindow* w = new (memory) EditorWindow();
    w->source = source;
    w->options = options;
    w->connection = c;
    w->visual = visual;
    w->layout = display::layoutFor(scaleOf(c, screen));
    w->wakeRead = pipeEnds[0];
    w->wakeWrite = pipeEnds[1];
    // Starts the idle gap at opening; left at zero, the thread would take the host for one that
    // had long stopped calling.
    w->lastIdleMs.store(milliseconds());
    display::clearTrace(w->trace);
    w->exposed = true;

    w->window = xcb_generate_id(c);
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {screen->black_pixel,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
    // Depth and visual are copied from the parent, which is why the cairo surface below is given
    // the parent's visual.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w->window, parent, 0, 0,
                      static_cast<uint16_t>(w->layout.width),
                      static_cast<uint16_t>(w->layout.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, mask, values);
    xcb_map_window(c, w->window);
    w->windowSurface =
        cairo_xcb_surface_create(c, w->window, visual, w->layout.width, w->layout.height);
    w->backBuffer =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, w->layout.width, w->layout.height);
    // The first frame before the host shows the window.
    std::memset(&w->shown, 0, sizeof w->shown);
    source.read(source.context, &w->shown);
    // Painting here on the host's thread is possible only because the editor thread, which uses
    // the same surfaces, has not started.
    paint(*w, display::RegionAll);
    xcb_flush(c);
    if (pthread_create(&w->thread, nullptr, &run, w) != 0) {
        // The handle is undefined after a failed create; zero tells editorClose to skip the join
        // and just release everything else.
        w->thread = 0;
        editorClose(w);
        return nullptr;
    }
    return w;
}

void editorIdle(EditorWindow* w) {
    if (w == nullptr) return;
    w->lastIdleMs.store(milliseconds(), std::memory_order_relaxed);
    deliverActions(*w);
}

// The order matters: stop and join the thread first, then release the surfaces it drew on, then
// the window, and last the connection they all depend on. Edits still queued are not delivered.
void editorClose(EditorWindow* w) {
    if (w == nullptr) return;
    w->stop.store(true, std::memory_order_release);
    const char byte = 1;
    if (write(w->wakeWrite, &byte, 1) < 0) {
        // The pipe cannot be full here; the thread's poll wakes within a frame anyway.
    }
    // Needed even if the thread has already left its loop after losing the connection, as it stays
    // joinable until then.
    if (w->thread != 0) pthread_join(w->thread, nullptr);
    cairo_surface_destroy(w->backBuffer);
    // cairo keeps a device per connection, found by its address: finished
    // here, or a later connection at the same address would meet the stale one.
    cairo_device_t* device = cairo_device_reference(cairo_surface_get_device(w->windowSurface));
    cairo_surface_destroy(w->windowSurface);
    if (device != nullptr) {
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    xcb_destroy_window(w->connection, w->window);
    xcb_flush(w->connection);
    xcb_disconnect(w->connection);
    close(w->wakeRead);
    close(w->wakeWrite);
    w->~EditorWindow();
    std::free(w);
}

uint32_t editorWindowId(const EditorWindow* w) {
    return w != nullptr ? w->window : 0;
}

// The first frame painted by editorOpen is counted too.
uint32_t editorFramesPainted(const EditorWindow* w) {
    return w != nullptr ? w->framesPainted.load(std::memory_order_relaxed) : 0;
}

}  // namespace orlavex::editor
