// The JSON report of one scanned file (or album): one object on one line.
#pragma once

#include <optional>
#include <string>

#include "scan_result.h"

namespace scan {

// The readings and verdicts, or, for a file that could not be scanned, its
// name and the error: {"file": ..., "error": ...}.
std::string jsonReport(const ScanResult& result);

// A number as the reports write it: at most three decimals, none trailing;
// "" when missing or not finite.
std::string numberText(const std::optional<double>& value);

}  // namespace scan
