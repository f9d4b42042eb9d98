import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** Handle texts received from the host name live objects or nothing. */
class HandleTest {
  @Test
  void handleTextIsLowerCaseHexWithoutPrefix() {
    String handle = FrameProbe.newObject();
    try {
      assertTrue(handle.matches("[1-9a-f][0-9a-f]*"), handle);
      assertTrue(FrameProbe.isLive(handle));
    } finally {
      FrameProbe.release(handle);
    }
  }

  @Test
  void staleHandleGivesTheNeutralResult() {
    String handle = FrameProbe.newObject();
    assertTrue(FrameProbe.release(handle));
    assertFalse(FrameProbe.isLive(handle));
    assertFalse(FrameProbe.release(handle));  // no second delete
  }

  @Test
  void forgedAndMalformedHandlesGiveTheNeutralResult() {
    String handle = FrameProbe.newObject();
    try {
      String[] forged = {
        null, "", "0", "0x" + handle, handle.toUpperCase(), " " + handle, handle + "0",
        handle + "\u0000", "1" + "0".repeat(16), "ffffffffffffffff", "zz", "धा",
      };
      for (String text : forged) {
        if (handle.equals(text)) continue;
        assertFalse(FrameProbe.isLive(text), () -> "forged handle " + text);
        assertFalse(FrameProbe.release(text), () -> "forged handle " + text);
      }
      assertTrue(FrameProbe.isLive(handle));
    } finally {
      FrameProbe.release(handle);
    }
  }

  @Test
  void handleOfAnotherTypeGivesTheNeutralResult() {
    String other = FrameProbe.newOtherObject();
    try {
      assertFalse(FrameProbe.isLive(other));
    } finally {
      assertTrue(FrameProbe.release(other));
    }
  }
}
