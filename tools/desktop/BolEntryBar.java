import java.awt.BorderLayout;
import java.awt.event.ActionEvent;
import java.util.List;
import java.util.function.Consumer;
import javax.swing.AbstractAction;
import javax.swing.BorderFactory;
import javax.swing.JComponent;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JTextField;
import javax.swing.KeyStroke;

/**
 * Where bols are typed: the selected cells of the bol view get the bols
 * written here, blank-separated ("Dha Dhin Dhin Dha"), when Enter is
 * pressed; Escape gives the keyboard back to the view unchanged. After an
 * entry the selection moves on to the cell after those typed, so a theka can
 * be typed bol by bol.
 */
final class BolEntryBar extends JPanel {
  private static final long serialVersionUID = 1L;
  private final JTextField field = new JTextField();
  private final BolView view;
  private final Consumer<String> status;
  private final Runnable edited;

  BolEntryBar(BolView view, Consumer<String> status, Runnable edited) {
    super(new BorderLayout(6, 0));
    this.view = view;
    this.status = status;
    this.edited = edited;
    setBorder(BorderFactory.createEmptyBorder(4, 6, 4, 6));
    add(new JLabel("Bols:"), BorderLayout.WEST);
    add(field, BorderLayout.CENTER);
    field.setToolTipText("Type bols for the selected cells, blank-separated; Enter applies, Escape cancels");
    field.getInputMap(JComponent.WHEN_FOCUSED).put(KeyStroke.getKeyStroke("ENTER"), "apply");
    field.getInputMap(JComponent.WHEN_FOCUSED).put(KeyStroke.getKeyStroke("ESCAPE"), "cancel");
    field.getActionMap().put("apply", action(this::apply));
    field.getActionMap().put("cancel", action(this::cancel));
    view.onTyping(this::begin);
    view.getInputMap(JComponent.WHEN_FOCUSED).put(KeyStroke.getKeyStroke("ENTER"), "edit bols");
    view.getActionMap().put("edit bols", action(() -> begin(currentBols())));
  }

  private static AbstractAction action(Runnable run) {
    return new AbstractAction() {
      @Override
      public void actionPerformed(ActionEvent e) {
        run.run();
      }
    };
  }

  JTextField field() {
    return field;
  }

  /** Starts an entry for the selected cells with `text` already typed. */
  void begin(String text) {
    if (!view.hasSelection()) return;
    field.setText(text);
    field.requestFocusInWindow();
    field.setCaretPosition(text.length());
  }

  // The bols the selected cells play now, as they would be typed.
  private String currentBols() {
    if (!view.hasSelection()) return "";
    StringBuilder bols = new StringBuilder();
    for (BolLayout.Box box : view.bolLayout().boxes()) {
      if (box.first() && box.cell() >= view.first() && box.cell() <= view.last()) {
        if (bols.length() > 0) bols.append(' ');
        bols.append(box.caption());
      }
    }
    return bols.toString();
  }

  /** Applies the typed bols to the selected cells; answers whether the core took them. */
  boolean apply() {
    String text = field.getText().trim();
    if (!view.hasSelection() || text.isEmpty()) {
      cancel();
      return false;
    }
    int first = view.first();
    int last = view.last();
    int before = view.bolLayout().cellCount();
    List<String> unknown = BolNames.unknown(text);
    if (!unknown.isEmpty()) {
      status.accept("No such bol in this base: " + String.join(" ", unknown) + "; cells unchanged");
      return false;
    }
    if (!PerformanceManager.UpdateCells(first, last, text)) {
      status.accept("The core refused \"" + text + "\"; cells unchanged");
      return false;
    }
    field.setText("");
    view.refresh();
    int next = last + (view.bolLayout().cellCount() - before) + 1;
    view.select(next, next);
    edited.run();
    view.requestFocusInWindow();
    return true;
  }

  private void cancel() {
    field.setText("");
    view.requestFocusInWindow();
  }
}
