/*
 * Converts text between the core's byte form and UTF-16, one character at a time and without
 * reporting errors. Decoding checks each sequence before accepting it and puts U+FFFD in place of
 * what does not fit; encoding accepts lone surrogates, which decoding then takes back as they
 * were.
 */
#include "host/host_text.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bounds of the second byte of a sequence, which exclude overlong forms and
// code points above U+10FFFF. ED admits A0..BF, the surrogate forms.
struct SecondByte {
  unsigned char low, high;
};

// Continuation bytes after the second need no such table, as isContinuation alone decides them.
SecondByte secondByteRange(unsigned char lead) {
  switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
  }
}

void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string utf16FromCoreText(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Must come before the lead tests: C0 is no valid lead there, so the pair would turn into two
    // U+FFFD.
    if (lead == 0xC0 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      out.push_back(u'\0');
      i += 2;
      continue;
    }
    std::size_t length;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    const SecondByte second = secondByteRange(lead);
    std::size_t taken = 1;
    while (taken < length && i + taken < n) {
      const auto byte = static_cast<unsigned char>(text[i + taken]);
      const bool fits = taken == 1 ? byte >= second.low && byte <= second.high : isContinuation(byte);
      if (!fits) break;
      cp = cp << 6 | (byte & 0x3F);
      ++taken;
    }
    // Only the bytes that fitted are skipped. E2 82 41 yields one U+FFFD for the first two bytes,
    // and 41 is then decoded as "A".
    if (taken < length) {
      out.push_back(kReplacement);
    } else {
      appendCodePoint(out, cp);
    }
    i += taken;
  }
  return out;
}

std::string coreTextFromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp == 0) {
      put(0xC0);
      put(0x80);
      continue;
    }
    // A surrogate without its partner fails this test and takes the three-byte branch below: D800
    // becomes ED A0 80.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      put(cp);
    } else if (cp < 0x800) {
      put(0xC0 | cp >> 6);
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | cp >> 12);
      put(0x80 | (cp >> 6 & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | cp >> 18);
      put(0x80 | (cp >> 12 & 0x3F));
      put(0x80 | (cp >> 6 & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  return out;
}
