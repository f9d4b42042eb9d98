import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/**
 * The one place where the desktop reaches operations of the core that this
 * build's PerformanceManager may not declare yet (the views' layouts,
 * clipboard and undo, the tracks of a composition). Each is looked up by
 * name when called: an operation that is missing, or declared but not in the
 * loaded library, answers null, and the caller says so in the status bar
 * instead of failing. Once the host class declares an operation it is used
 * as it stands; nothing here changes.
 */
final class PendingExports {
  private PendingExports() {}

  private static final Class<?> I = int.class;

  /** The result of the operation, or null when the core does not offer it. */
  private static Object call(String name, Class<?>[] types, Object... args) {
    Method method;
    try {
      method = PerformanceManager.class.getMethod(name, types);
    } catch (NoSuchMethodException missing) {
      return null;
    }
    try {
      Object result = method.invoke(null, args);
      return result == null && method.getReturnType() == void.class ? Boolean.TRUE : result;
    } catch (InvocationTargetException thrown) {
      if (thrown.getCause() instanceof UnsatisfiedLinkError) return null;
      throw new IllegalStateException(name + " failed", thrown.getCause());
    } catch (IllegalAccessException hidden) {
      return null;
    }
  }

  private static Boolean asBoolean(Object result) {
    return result instanceof Boolean b ? b : null;
  }

  private static Integer asInt(Object result) {
    return result instanceof Integer i ? i : null;
  }

  private static String asString(Object result) {
    return result instanceof String s ? s : null;
  }

  /** Whether the core offers `name` with these parameters. */
  static boolean offers(String name, Class<?>... types) {
    try {
      PerformanceManager.class.getMethod(name, types);
      return true;
    } catch (NoSuchMethodException missing) {
      return false;
    }
  }

  // Layouts: the host objects the core builds (ViewLayouts), untyped until
  // the layout classes are part of this host; a BolLayoutSource over them
  // replaces CellExportsLayout.

  static Object refreshLayouts(int view, int width) {
    return call("RefreshLayouts", new Class<?>[] {I, I, I}, view, 0, width);
  }

  // Clipboard and undo on the cells of the current item.

  static Boolean copyCells(int first, int last) {
    return asBoolean(call("SetCopyCells", new Class<?>[] {I, I}, first, last));
  }

  static Boolean cutCells(int first, int last) {
    return asBoolean(call("SetCutCells", new Class<?>[] {I, I}, first, last));
  }

  static Boolean pasteCellsAt(int cell) {
    return asBoolean(call("PasteCells", new Class<?>[] {I}, cell));
  }

  /** 0, 1 or 2 as the core answers an undo, null when it has none. */
  static Integer undo() {
    return asInt(call("Undo", new Class<?>[] {}));
  }

  // Tracks of a composition slot.

  static String trackInstrument(int slot, int track) {
    return asString(call("GetTrackInstrument", new Class<?>[] {I, I}, slot, track));
  }

  static Integer trackChannel(int slot, int track) {
    return asInt(call("GetTrackChannel", new Class<?>[] {I, I}, slot, track));
  }

  static Integer trackVolume(int slot, int track) {
    return asInt(call("GetTrackVolume", new Class<?>[] {I, I}, slot, track));
  }
}
