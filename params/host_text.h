// Texts handed to the host, and number formatting that does not depend on
// the host's locale.
#pragma once

#include <cstdint>

namespace orlavex {

// Bounds of host text buffers, terminator included.
inline constexpr int32_t kHostNameSize = 24;   // parameter names and labels
inline constexpr int32_t kHostValueSize = 32;  // value texts, program names, identity
inline constexpr int32_t kScratchTextSize = 40;

// [any] Copies `text` into the host's buffer, cut to bound - 1 characters, and
// terminates it. Writes up to and including the terminator and never beyond:
// hosts pass buffers shorter than the bound.
void copyHostText(char* dest, const char* text, int32_t bound);

// [any] snprintf in the "C" locale, whatever locale the host process has set, so
// that numbers always use a decimal point. Allocation-free; safe on the
// audio thread once prepareTextFormatting has run.
void formatText(char* out, int32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// [any] `v` as the number a text shows with one decimal: a value that rounds
// to zero there is +0, so no text reads "-0.0" (a reading of -2e-6 is 0.0).
double shownToOneDecimal(float v);

// [any] Creates the "C" locale object used by formatText (once per process,
// thread-safe). Called at instance creation, before any audio callback.
void prepareTextFormatting();

}  // namespace orlavex
