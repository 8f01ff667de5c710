/*
 * Forks an Xvfb, learns its display number through a pipe and exports it as DISPLAY, which is
 * where openParent's connection and any X client in the process then find it. startServer must
 * therefore succeed before openParent is called. A Parent carries its own xcb connection, which
 * grab, firstChild and click use until closeParent ends it. Pixels pass from grab to countColour
 * or writePng as 0xRRGGBB values, and a failed grab gives an empty Image.
 */
#include "x11_test_display.h"

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace x11test {

namespace {

// 0 means there is no server to stop. Both variables are set only once Xvfb has reported its
// display, so a failed start can be tried again.
pid_t serverPid = 0;
std::string serverDisplay;

std::string findXvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // Searched last, so Xvfb is found there even when PATH leaves that folder out.
    dirs += ":/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        // For "/bin:/usr/bin" the first pass takes "/bin" and moves start to 5; the second finds
        // no colon and takes the rest.
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        const std::string candidate = dir + "/Xvfb";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

void stopServer() {
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        // Waits for the server to end, so that no zombie process is left.
        waitpid(serverPid, nullptr, 0);
        serverPid = 0;
    }
}

}  // namespace

bool xvfbInstalled() {
    return !findXvfb().empty();
}

bool startServer(std::string& why) {
    if (!serverDisplay.empty()) return true;
    const std::string xvfb = findXvfb();
    if (xvfb.empty()) {
        why = "Xvfb is not installed (./scripts/install-deps installs xvfb)";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return false;
    }
    // Xvfb writes the display number it chose to -displayfd.
    const std::string fd = std::to_string(fds[1]);
    // The write end of the pipe stays open across execv, so its number can be passed as text. With
    // -noreset the server does not reset when its last client leaves, as happens between tests.
    // Depth 24 is the layout that grab decodes.
    const char* argv[] = {xvfb.c_str(), "-displayfd",   fd.c_str(),  "-screen",
                          "0",          "1280x1024x24", "-nolisten", "tcp",
                          "-dpi",       "96",           "-noreset",  nullptr};
    // The server dies with the test process, however it ends.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // pid reveals that case.
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execv(xvfb.c_str(), const_cast<char**>(argv));
        // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
        // from the test process.
        _exit(127);
    }
    // With this copy of the write end open, the read below would not see end of file if Xvfb died,
    // and would wait for the timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = "Xvfb did not start";
        return false;
    }
    std::string number;
    // Reads a byte at a time, waiting up to 10 s for each, until a newline, end of file, an error
    // or the timeout. "99\n" becomes display ":99".
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        why = "Xvfb gave no display number";
        return false;
    }
    serverPid = pid;
    serverDisplay = ":" + number;
    setenv("DISPLAY", serverDisplay.c_str(), 1);
    // Registered once per process, because later calls return at the top.
    std::atexit(stopServer);
    return true;
}

Parent openParent(int width, int height) {
    Parent p;
    int screenNumber = 0;
    // A null name makes xcb use DISPLAY.
    p.connection = xcb_connect(nullptr, &screenNumber);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(p.connection)).data;
    p.window = xcb_generate_id(p.connection);
    const uint32_t values[] = {0x808080};
    xcb_create_window(p.connection, XCB_COPY_FROM_PARENT, p.window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(p.connection, p.window);
    // Waiting for any reply makes the server work through the earlier requests, so the window
    // exists before its id is given to another connection.
    free(xcb_get_input_focus_reply(p.connection, xcb_get_input_focus(p.connection), nullptr));
    return p;
}

void closeParent(Parent& p) {
    // Makes a second close do nothing.
    if (p.connection == nullptr) return;
    xcb_destroy_window(p.connection, p.window);
    xcb_disconnect(p.connection);
    p.connection = nullptr;
}

Image grab(const Parent& p, int width, int height) {
    Image image;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        p.connection,
        xcb_get_image(p.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, p.window, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    // The server refuses, for instance, a rectangle reaching outside the window; the image then
    // stays 0 by 0 and countColour finds nothing in it.
    if (reply == nullptr) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const uint8_t* data = xcb_get_image_data(reply);
    // Depth 24 in 32-bit pixels, little-endian: B, G, R, pad.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* px = data + i * 4;
        // The bytes 10 20 30 (hex) become 0x302010.
        image.pixels[i] = (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
    }
    std::free(reply);
    return image;
}

int countColour(const Image& image, int x, int y, int w, int h, uint32_t rgb, int tolerance) {
    int n = 0;
    // The rectangle is clipped at the right and bottom only, so x and y must not be negative.
    for (int j = y; j < y + h && j < image.height; ++j) {
        for (int i = x; i < x + w && i < image.width; ++i) {
            const uint32_t c = image.at(i, j);
            bool near = true;
            // Blue, green and red must each be within the tolerance: at 12, 0xF40000 matches
            // 0xFF0000, being 11 away in red.
            for (int shift = 0; shift <= 16; shift += 8) {
                const int a = static_cast<int>((c >> shift) & 0xff);
                const int b = static_cast<int>((rgb >> shift) & 0xff);
                if (std::abs(a - b) > tolerance) near = false;
            }
            n += near ? 1 : 0;
        }
    }
    return n;
}

xcb_window_t firstChild(const Parent& p) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(p.connection, xcb_query_tree(p.connection, p.window), nullptr);
    if (tree == nullptr) return 0;
    // The server lists children from the bottom of the stack up, so with several this is the
    // lowest one.
    const xcb_window_t child =
        xcb_query_tree_children_length(tree) > 0 ? xcb_query_tree_children(tree)[0] : 0;
    std::free(tree);
    return child;
}

void click(const Parent& p, xcb_window_t window, int x, int y, int button) {
    for (const uint8_t type : {uint8_t{XCB_BUTTON_PRESS}, uint8_t{XCB_BUTTON_RELEASE}}) {
        // xcb uses one struct for press and release, so response_type alone tells them apart.
        xcb_button_press_event_t e{};
        e.response_type = type;
        e.detail = static_cast<xcb_button_t>(button);
        e.event = window;
        e.root = window;
        e.child = 0;
        e.event_x = static_cast<int16_t>(x);
        e.event_y = static_cast<int16_t>(y);
        e.same_screen = 1;
        xcb_send_event(
            p.connection, 0, window,
            type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
            reinterpret_cast<const char*>(&e));
    }
    // Requests wait in xcb's buffer until a flush, and no reply is awaited here that would send
    // them.
    xcb_flush(p.connection);
}

bool writePng(const Image& image, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo may pad its rows. RGB24 keeps a pixel in a 32-bit word as
    // 0xRRGGBB, so nothing needs converting.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + y * stride, &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * 4);
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace x11test
