// Texts as each output format needs them, whatever bytes they came from (a
// file name is any sequence of bytes on Linux).
#pragma once

#include <string>

namespace scan {

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF)
// replaced by U+FFFD, the replacement character.
std::string validUtf8(const std::string& text);

// A JSON string literal: valid UTF-8 as above, with quotes, backslashes and
// control characters escaped (RFC 8259).
std::string jsonString(const std::string& text);

// Character data or an attribute value for XML 1.0: valid UTF-8, markup
// characters as entities, and characters XML does not allow (controls other
// than tab, line feed and carriage return; U+FFFE, U+FFFF) as U+FFFD.
std::string xmlText(const std::string& text);

// A CSV field (RFC 4180): valid UTF-8, quoted when it holds a comma, a quote
// or a line break, with quotes doubled.
std::string csvField(const std::string& text);

}  // namespace scan
