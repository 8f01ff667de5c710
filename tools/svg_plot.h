// SVG chart of a scanned file: momentary and short-term loudness over time,
// the target and the integrated loudness as lines, true-peak overs marked.
#pragma once

#include <string>

#include "scan_result.h"

namespace scan {

// The chart against the first verdict's platform (target and ceiling).
std::string svgPlot(const ScanResult& result);

}  // namespace scan
