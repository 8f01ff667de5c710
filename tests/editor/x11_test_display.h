// An X server for the editor tests: Xvfb started by the test itself on a
// free display number, a parent window as a host makes one, and the pixels
// of a window as the server holds them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11test {

// Starts Xvfb once per process and points DISPLAY at it. False (with
// `why`) only when no Xvfb program is installed; a server that does not
// come up is a failure the caller reports.
bool startServer(std::string& why);
bool xvfbInstalled();

// A top-level window as a host's plug-in window, mapped.
struct Parent {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};
Parent openParent(int width, int height);
void closeParent(Parent& p);

// The window's pixels (children included) as 0xRRGGBB, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Image grab(const Parent& p, int width, int height);

// Pixels of colour `rgb` (within `tolerance` per channel) in a rectangle.
int countColour(const Image& image, int x, int y, int w, int h, uint32_t rgb, int tolerance = 24);

// The first child of the parent (the editor's own window), 0 if none.
xcb_window_t firstChild(const Parent& p);

// Sends a button press and release at (x, y) to `window`.
void click(const Parent& p, xcb_window_t window, int x, int y, int button = 1);

// Writes the image as a PNG (cairo).
bool writePng(const Image& image, const std::string& path);

}  // namespace x11test
