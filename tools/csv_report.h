// The CSV reports: one row per scanned file (RFC 4180, a header row first),
// and the series of one file, one row per 100 ms.
#pragma once

#include <string>
#include <vector>

#include "scan_result.h"

namespace scan {

// Header row for verdicts on the platforms with these short forms.
std::string csvHeader(const std::vector<std::string>& platformSlugs);

// One row: the readings, then each verdict's columns in the header's order.
// A file that could not be scanned has its error and empty readings.
std::string csvRow(const ScanResult& result, std::size_t platformCount);

// time,momentary,short_term,true_peak: the end of each 100 ms block (or of
// the file, for a shorter last block) in seconds, and the readings then.
std::string seriesCsv(const ScanResult& result);

}  // namespace scan
