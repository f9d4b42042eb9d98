// Conversion between the core's texts and the host's UTF-16 strings.
//
// The core keeps its texts in UTF-8. Texts that come from the host are
// converted on entry by coreTextFromUtf16 and go back through
// utf16FromCoreText, and the pair is lossless for every host string, including
// NUL characters and unpaired surrogates, so a name typed by the user comes
// back unchanged.
//
// Two forms outside standard UTF-8 are used and accepted on purpose:
//  - U+0000 is written as the two bytes C0 80, so a host text with a NUL in it
//    still is a C string and is not cut short;
//  - an unpaired surrogate is written as its own three-byte form (ED A0..BF xx).
// utf16FromCoreText also reads the JVM's modified UTF-8 (supplementary
// characters as two three-byte surrogate forms), so texts obtained from the
// JVM in that form convert correctly too.
#pragma once

#include <string>
#include <string_view>

// Decodes UTF-8 (with the forms above) into UTF-16. Never fails: each
// ill-formed sequence (a stray byte, a truncated or overlong sequence, a code
// point above U+10FFFF) becomes one U+FFFD per maximal invalid subpart.
std::u16string utf16FromCoreText(std::string_view text);

// Encodes UTF-16 as UTF-8 (with the forms above). Never fails.
std::string coreTextFromUtf16(std::u16string_view text);
