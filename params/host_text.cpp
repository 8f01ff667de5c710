/*
 * Formats numbers by switching the calling thread to one shared "C" locale around vsnprintf and
 * then restoring its own, and copies text with a bounded loop.
 */
#include "host_text.h"

#include <locale.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "run_once.h"

namespace orlavex {

namespace {

OnceFlag localeOnce;
// [any] Written once under localeOnce, then only read.
locale_t cLocale = static_cast<locale_t>(nullptr);

locale_t textLocale() {
    runOnce(localeOnce,
            [] { cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)); });
    return cLocale;
}

}  // namespace

// The bound must be at least 1, since the terminator is written even when no character fits; a
// bound of 4 turns "Pause" into "Pau".
void copyHostText(char* dest, const char* text, int32_t bound) {
    int32_t i = 0;
    for (; i < bound - 1 && text[i] != '\0'; ++i) dest[i] = text[i];
    dest[i] = '\0';
}

double shownToOneDecimal(float v) {
    // For example, -0.04 becomes 0.0, while -0.06 passes unchanged and prints as -0.1.
    const double d = static_cast<double>(v);
    // Below 0.05 in magnitude "%.1f" writes 0.0, with the sign of d.
    return std::fabs(d) < 0.05 ? 0.0 : d;
}

void prepareTextFormatting() {
    (void)textLocale();
}

void formatText(char* out, int32_t size, const char* format, ...) {
    const locale_t c = textLocale();
    // uselocale affects this thread only, so the host's other threads keep their locale. If
    // newlocale failed, c is null and the text follows the thread's current locale.
    const locale_t previous = (c != static_cast<locale_t>(nullptr)) ? uselocale(c) : nullptr;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, static_cast<size_t>(size), format, args);
    va_end(args);
    if (previous != static_cast<locale_t>(nullptr)) uselocale(previous);
}

}  // namespace orlavex
