// The JSON report of one scanned file: one object on one line.
#pragma once

#include <string>

#include "scan_result.h"

namespace scan {

std::string jsonReport(const ScanResult& result);

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

}  // namespace scan
