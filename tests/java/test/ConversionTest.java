import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** Host values in and out of the core, and the guard's neutral results. */
class ConversionTest {
  private static final String[] HOST_TEXTS = {
    "Teentaal",
    "धा तिरकिट ధ ñ 𝄞",
    "a\u0000b",
    "\uD834",            // unpaired high surrogate
    "x\uDD1Ey",          // unpaired low surrogate
    "\u00A7\uFFFF\u0800",
    "",
  };

  @Test
  void hostTextsComeBackUnchanged() {
    for (String text : HOST_TEXTS) {
      assertEquals(text, FrameProbe.echo(text), () -> "round trip of " + escape(text));
    }
  }

  @Test
  void emptyTextIsAnEmptyHostStringNotNull() {
    assertNotNull(FrameProbe.emptyString());
    assertEquals("", FrameProbe.emptyString());
    assertEquals("", FrameProbe.echo(""));
  }

  @Test
  void coreTextsInTheCoreCodePageReachTheHost() {
    assertEquals("धा तिरकिट ధ ñ 𝄞", FrameProbe.coreSample());
  }

  @Test
  void hostTextsArriveAsUtf8() {
    assertEquals(3, FrameProbe.byteLength("धा".substring(0, 1)));
    assertEquals(4, FrameProbe.byteLength("𝄞"));
    assertEquals(2, FrameProbe.byteLength("\u0000"));  // stays a C string
  }

  @Test
  void nullArgumentsAreNullOrEmptyNeverPassedOn() {
    assertTrue(FrameProbe.isNull(null));
    assertFalse(FrameProbe.isNull(""));
    assertEquals("", FrameProbe.echo(null));
    assertEquals(0, FrameProbe.byteLength(null));
    assertArrayEquals(new int[0], FrameProbe.echoInts(null));
  }

  @Test
  void noObjectIsANullString() {
    assertNull(FrameProbe.nullHandle());
  }

  @Test
  void intArraysKeepOrderAndValues() {
    int[] values = {0, 1, -1, Integer.MAX_VALUE, Integer.MIN_VALUE, 42};
    assertArrayEquals(values, FrameProbe.echoInts(values));
    assertArrayEquals(new int[0], FrameProbe.echoInts(new int[0]));
  }

  @Test
  void fractionsAreNumeratorDenominatorPairs() {
    assertArrayEquals(new int[] {-3, 4}, FrameProbe.fractionPair(-3, 4));
    assertArrayEquals(new int[] {0, 0}, FrameProbe.fractionPair(1, 1L << 31));
    assertArrayEquals(new int[] {0, 0}, FrameProbe.fractionPair(1, -1));
  }

  @Test
  void failuresInsideTheGuardGiveTheNeutralValue() {
    assertEquals(-1, FrameProbe.throwingExport());
    assertEquals("", FrameProbe.throwingTextExport());
    assertArrayEquals(new int[0], FrameProbe.throwingArrayExport());
    // A Java exception left pending by a JNI call is cleared, not raised.
    assertEquals(-1, FrameProbe.pendingJavaExceptionExport());
  }

  @Test
  void instrumentPlaybackOverHasNoEffect() {
    PerformanceManager.InstrumentPlaybackOver();
  }

  private static String escape(String text) {
    StringBuilder out = new StringBuilder();
    text.chars().forEach(c -> out.append(String.format("\\u%04x", c)));
    return out.toString();
  }
}
