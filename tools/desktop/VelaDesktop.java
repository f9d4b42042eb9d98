import java.awt.GraphicsEnvironment;
import javax.swing.SwingUtilities;

/**
 * The desktop program: loads the core as the application does, starts it in
 * the working directory and opens the window. Without a display it prints
 * what RunDemo prints instead, so a headless machine still shows the bases.
 */
public final class VelaDesktop {
  private VelaDesktop() {}

  /** Whether a window can be opened here (a display that answers). */
  static boolean hasDisplay() {
    if (GraphicsEnvironment.isHeadless()) return false;
    try {
      return GraphicsEnvironment.getLocalGraphicsEnvironment().getScreenDevices().length > 0;
    } catch (Error unavailable) {
      // AWTError: the display named does not answer; UnsatisfiedLinkError: a
      // runtime without the X11 toolkit (the headless JRE alone).
      return false;
    }
  }

  /** Registers the host and starts the core; false when the core refuses the host. */
  static boolean startCore() {
    if (Nudra.RegisterSelf() != 0) return false;
    PerformanceManager.InitNudra(0);
    return true;
  }

  public static void main(String[] args) throws Exception {
    if (!hasDisplay()) {
      System.out.println("No display: the bases as text.");
      RunDemo.main(args);
      return;
    }
    if (!startCore()) {
      System.err.println("The core refused to register this host.");
      System.exit(1);
    }
    SwingUtilities.invokeAndWait(() -> {
      MainWindow window = new MainWindow();
      window.setLocationByPlatform(true);
      window.setVisible(true);
      if (args.length > 0 && window.tree().selectItem("Tabla", args[0])) return;
      window.tree().selectItem("Tabla", "Teentaal");
    });
  }
}
