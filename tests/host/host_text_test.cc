/*
 * Checks the conversion between the host's UTF-16 text and the core's byte text in both
 * directions. Round trips show that nothing is lost, even for a NUL or an unpaired surrogate,
 * fixed byte strings pin the encoding itself, and malformed bytes must give U+FFFD instead of
 * failing.
 */
#include "host/host_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostTextTest, HostTextsRoundTripUnchanged) {
  const std::u16string cases[] = {
      u"",
      u"Teentaal",
      u"धा तिरकिट ధ ñ 𝄞",
      std::u16string(u"a\0b", 3),             // NUL inside
      std::u16string(1, char16_t(0xD834)),    // unpaired high surrogate
      std::u16string(1, char16_t(0xDD1E)),    // unpaired low surrogate
      std::u16string{char16_t(0xDD1E), char16_t(0xD834)},  // reversed pair
      u"\u00a7\uffff\u0800\u07ff",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(utf16FromCoreText(coreTextFromUtf16(text)), text);
  }
}

TEST(HostTextTest, CoreTextsAreStandardUtf8ExceptNul) {
  EXPECT_EQ(coreTextFromUtf16(u"ñ𝄞"), "\xC3\xB1\xF0\x9D\x84\x9E");
  // The literal is split because a hex escape takes every hex digit that follows it, and "b" is
  // one.
  EXPECT_EQ(coreTextFromUtf16(std::u16string(u"a\0b", 3)), "a\xC0\x80" "b");
  EXPECT_EQ(utf16FromCoreText("\xE0\xA4\xA7\xE0\xA4\xBE"), u"धा");
}

TEST(HostTextTest, ModifiedUtf8FromTheJvmDecodes) {
  // U+1D11E as the JVM writes it: two three-byte surrogate forms.
  EXPECT_EQ(utf16FromCoreText("\xED\xA0\xB4\xED\xB4\x9E"), u"𝄞");
  EXPECT_EQ(utf16FromCoreText("\xC0\x80"), std::u16string(1, u'\0'));
}

TEST(HostTextTest, IllFormedBytesBecomeReplacementCharacters) {
  // The count of U+FFFD matters too. E0 A4 cut short is a valid beginning and gives one, while in
  // E0 80 AF the 80 may not follow E0, so the three bytes are replaced one by one.
  const struct {
    const char* what;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
      {"truncated at end", "a\xE0\xA4", u"a\uFFFD"},
      {"truncated before ASCII", "\xE0\xA4z", u"\uFFFDz"},
      {"overlong two-byte", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"lone C0", "\xC0", u"\uFFFD"},
      {"C0 not followed by 80", "\xC0\x81", u"\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead F8", "\xF8", u"\uFFFD"},
      {"latin-1 byte", "caf\xE9", u"caf\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16FromCoreText(c.bytes), c.expected) << c.what;
  }
}

}  // namespace
