// The plain-text report of one scanned file.
#pragma once

#include <string>

#include "scan_result.h"

namespace scan {

// With `markFailures` a verdict that fails --check is marked "[FAIL]".
std::string textReport(const ScanResult& result, bool markFailures);

}  // namespace scan
