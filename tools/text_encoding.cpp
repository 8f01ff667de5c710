/*
 * Turns arbitrary bytes into text that JSON, XML or CSV can hold. Each of the three format
 * functions first runs its input through validUtf8, which relies on sequenceLength to judge one
 * character at a time, and then escapes only what its own format reserves. They add escapes byte
 * by byte, which works because bytes of multi-byte characters are all 0x80 or above and can't be
 * mistaken for ASCII markup.
 */
#include "text_encoding.h"

#include <cstdio>

namespace scan {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t sequenceLength(const std::string& s, std::size_t at) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // no overlong forms
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        // Continuation bytes, 0xC0, 0xC1 and everything above 0xF4 can't start a character.
        return 0;
    }
    // Must come before the trailing bytes are read; it also rejects a character cut off at the end
    // of the text.
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            out += kReplacement;
            // Skips one byte only, so a good character after a broken one survives: E2 41 becomes
            // U+FFFD followed by A.
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : validUtf8(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string xmlText(const std::string& text) {
    const std::string valid = validUtf8(text);
    std::string out;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&apos;";
        } else if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += kReplacement;
        } else if (u == 0xEF && valid.compare(i, 3, "\xEF\xBF\xBE") == 0) {
            out += kReplacement;  // U+FFFE
            // Skips the other two bytes of the character; the loop adds the third step.
            i += 2;
        } else if (u == 0xEF && valid.compare(i, 3, "\xEF\xBF\xBF") == 0) {
            out += kReplacement;  // U+FFFF
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string csvField(const std::string& text) {
    const std::string valid = validUtf8(text);
    if (valid.find_first_of(",\"\r\n") == std::string::npos) return valid;
    std::string out = "\"";
    for (const char c : valid) {
        // A quote is written twice, so a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace scan
