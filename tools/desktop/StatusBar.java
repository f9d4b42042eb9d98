import java.awt.BorderLayout;
import javax.swing.BorderFactory;
import javax.swing.JLabel;
import javax.swing.JPanel;

/** The line at the bottom of the window: the last message of the core or of an action. */
final class StatusBar extends JPanel implements CoreMessages.Listener {
  private static final long serialVersionUID = 1L;
  private final JLabel text = new JLabel(" ");

  StatusBar() {
    super(new BorderLayout());
    setBorder(BorderFactory.createEmptyBorder(2, 6, 2, 6));
    add(text, BorderLayout.CENTER);
  }

  void show(String message) {
    text.setText(message == null || message.isEmpty() ? " " : message);
  }

  String shown() {
    return text.getText();
  }

  @Override
  public void message(String message) {
    show(message);
  }

  @Override
  public void statusText(String message) {
    show(message);
  }
}
