import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.event.ActionEvent;
import java.awt.event.InputEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.util.function.Consumer;
import javax.swing.AbstractAction;
import javax.swing.JComponent;
import javax.swing.KeyStroke;
import javax.swing.Scrollable;
import javax.swing.SwingConstants;

/**
 * The bol view: the cells of the current item on wrapped lines, each box as
 * wide as its cell lasts, with the tala marks above the beats and the cell
 * now sounding lit. A range of cells is selected (anchor to lead); the arrow
 * keys move it, shift extends it, and typing a bol hands the keystroke to
 * whoever enters bols (the entry bar). Geometry comes from a BolLayoutSource
 * in the core's units, scaled here by YSCALE vertically only.
 */
final class BolView extends JComponent implements Scrollable {
  private static final long serialVersionUID = 1L;
  static final double YSCALE = 2.5;
  private static final Color CELL = new Color(0xF4, 0xEF, 0xE2);
  private static final Color SELECTED = new Color(0xB8, 0xD4, 0xF0);
  private static final Color SOUNDING = new Color(0xFF, 0xB3, 0x47);
  private static final Color SAM = new Color(0xB0, 0x20, 0x20);

  private BolLayoutSource source;
  private BolLayout layout = BolLayout.EMPTY;
  private int anchor = -1;
  private int lead = -1;
  private int sounding = -1;
  private Consumer<String> typing = text -> {};
  private Runnable selectionChanged = () -> {};

  BolView(BolLayoutSource source) {
    this.source = source;
    setFocusable(true);
    setOpaque(true);
    setBackground(Color.WHITE);
    setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 15));
    bindKeys();
    addMouseListener(new MouseAdapter() {
      @Override
      public void mousePressed(MouseEvent e) {
        requestFocusInWindow();
        int cell = cellAt(e.getX(), e.getY());
        if (cell < 0) return;
        if (e.isShiftDown() && anchor >= 0) lead = cell;
        else anchor = lead = cell;
        selectionMoved();
      }
    });
    addKeyListener(new KeyAdapter() {
      @Override
      public void keyTyped(KeyEvent e) {
        char c = e.getKeyChar();
        boolean plain = (e.getModifiersEx() & (InputEvent.CTRL_DOWN_MASK | InputEvent.ALT_DOWN_MASK)) == 0;
        if (plain && Character.isLetterOrDigit(c) && hasSelection()) {
          e.consume();
          typing.accept(String.valueOf(c));
        }
      }
    });
  }

  void setSource(BolLayoutSource source) {
    this.source = source;
    refresh();
  }

  /** Receives the first typed character of a bol entry. */
  void onTyping(Consumer<String> typing) {
    this.typing = typing;
  }

  void onSelectionChanged(Runnable selectionChanged) {
    this.selectionChanged = selectionChanged;
  }

  /** Shows a newly opened item with its first cell selected. */
  void open() {
    anchor = lead = -1;
    refresh();
  }

  /** Reads the current item again; keeps the selection where it still names cells. */
  void refresh() {
    layout = source.layout(getWidth() > 0 ? getWidth() : getPreferredWidth());
    int count = layout.cellCount();
    if (count == 0) anchor = lead = -1;
    else if (anchor < 0) anchor = lead = 0;
    else {
      anchor = Math.min(anchor, count - 1);
      lead = Math.min(lead, count - 1);
    }
    sounding = -1;
    revalidate();
    repaint();
    selectionChanged.run();
  }

  BolLayout bolLayout() {
    return layout;
  }

  boolean hasSelection() {
    return anchor >= 0;
  }

  int first() {
    return Math.min(anchor, lead);
  }

  int last() {
    return Math.max(anchor, lead);
  }

  void select(int from, int to) {
    int count = layout.cellCount();
    if (count == 0) return;
    anchor = clamp(from, count);
    lead = clamp(to, count);
    selectionMoved();
  }

  /** Lights the cell now sounding; -1 for none. */
  void setSounding(int cell) {
    sounding = cell;
    repaint();
  }

  int sounding() {
    return sounding;
  }

  private static int clamp(int cell, int count) {
    return Math.max(0, Math.min(cell, count - 1));
  }

  private void selectionMoved() {
    for (BolLayout.Box box : layout.boxes()) {
      if (box.cell() == lead) {
        scrollRectToVisible(toView(box.rect()));
        break;
      }
    }
    repaint();
    selectionChanged.run();
  }

  private int getPreferredWidth() {
    return 900;
  }

  static Rectangle toView(Rectangle core) {
    int top = (int) (core.y * YSCALE);
    int bottom = (int) ((core.y + core.height) * YSCALE);
    return new Rectangle(core.x, top, core.width, bottom - top);
  }

  int cellAt(int x, int y) {
    for (BolLayout.Box box : layout.boxes()) {
      if (toView(box.rect()).contains(x, y)) return box.cell();
    }
    return -1;
  }

  // The cell on the line above or below the lead whose box is nearest in x.
  private int cellOnNextLine(int direction) {
    Rectangle from = null;
    for (BolLayout.Box box : layout.boxes()) {
      if (box.cell() == lead) {
        from = box.rect();
        break;
      }
    }
    if (from == null) return lead;
    int y = from.y + direction * BolLayout.LINE_PITCH;
    int x = from.x + 1;
    int best = lead;
    int distance = Integer.MAX_VALUE;
    for (BolLayout.Box box : layout.boxes()) {
      Rectangle r = box.rect();
      if (r.y != y) continue;
      int d = x < r.x ? r.x - x : x >= r.x + r.width ? x - (r.x + r.width) + 1 : 0;
      if (d < distance) {
        distance = d;
        best = box.cell();
      }
    }
    return best;
  }

  private void bindKeys() {
    key("LEFT", () -> move(lead - 1, false));
    key("RIGHT", () -> move(lead + 1, false));
    key("shift LEFT", () -> move(lead - 1, true));
    key("shift RIGHT", () -> move(lead + 1, true));
    key("UP", () -> move(cellOnNextLine(-1), false));
    key("DOWN", () -> move(cellOnNextLine(1), false));
    key("shift UP", () -> move(cellOnNextLine(-1), true));
    key("shift DOWN", () -> move(cellOnNextLine(1), true));
    key("HOME", () -> move(0, false));
    key("END", () -> move(layout.cellCount() - 1, false));
    key("shift HOME", () -> move(0, true));
    key("shift END", () -> move(layout.cellCount() - 1, true));
  }

  private void key(String stroke, Runnable action) {
    getInputMap(WHEN_FOCUSED).put(KeyStroke.getKeyStroke(stroke), stroke);
    getActionMap().put(stroke, new AbstractAction() {
      @Override
      public void actionPerformed(ActionEvent e) {
        action.run();
      }
    });
  }

  private void move(int cell, boolean extend) {
    int count = layout.cellCount();
    if (count == 0) return;
    lead = clamp(cell, count);
    if (!extend) anchor = lead;
    selectionMoved();
  }

  @Override
  public Dimension getPreferredSize() {
    int height = (int) ((Math.max(layout.lines(), 1) * BolLayout.LINE_PITCH + BolLayout.TOP) * YSCALE);
    return new Dimension(getPreferredWidth(), height);
  }

  @Override
  public void setBounds(int x, int y, int width, int height) {
    boolean resized = width != getWidth();
    super.setBounds(x, y, width, height);
    if (resized && width > 0) {
      int a = anchor;
      int l = lead;
      layout = source.layout(width);
      anchor = a;
      lead = l;
      revalidate();
    }
  }

  @Override
  protected void paintComponent(Graphics g) {
    Graphics2D g2 = (Graphics2D) g.create();
    g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
    g2.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
    g2.setColor(getBackground());
    g2.fillRect(0, 0, getWidth(), getHeight());
    if (layout.boxes().isEmpty()) {
      g2.setColor(Color.GRAY);
      g2.drawString("Open a tala or a composed sequence from the bases on the left.", 20, 40);
      g2.dispose();
      return;
    }
    for (BolLayout.Box box : layout.boxes()) paintBox(g2, box);
    paintMarks(g2);
    g2.dispose();
  }

  private void paintBox(Graphics2D g2, BolLayout.Box box) {
    Rectangle r = toView(box.rect());
    int cell = box.cell();
    boolean selected = anchor >= 0 && cell >= first() && cell <= last();
    g2.setColor(cell == sounding ? SOUNDING : selected ? SELECTED : CELL);
    g2.fillRect(r.x, r.y, r.width, r.height);
    g2.setColor(Color.DARK_GRAY);
    g2.setStroke(new BasicStroke(cell == lead && hasFocus() ? 2f : 1f));
    g2.drawRect(r.x, r.y, Math.max(r.width - 1, 0), r.height - 1);
    if (!box.first() || r.width < 6) return;
    Font font = getFont();
    FontMetrics metrics = g2.getFontMetrics(font);
    String caption = box.caption();
    // A narrow cell shows its bol smaller rather than spilling over its neighbour.
    while (metrics.stringWidth(caption) > r.width - 4 && font.getSize2D() > 8f) {
      font = font.deriveFont(font.getSize2D() - 1f);
      metrics = g2.getFontMetrics(font);
    }
    g2.setFont(font);
    g2.setColor(Color.BLACK);
    Graphics2D clipped = (Graphics2D) g2.create(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
    int x = Math.max((r.width - 2 - metrics.stringWidth(caption)) / 2, 1);
    clipped.drawString(caption, x, (r.height - 2 + metrics.getAscent() - metrics.getDescent()) / 2);
    clipped.dispose();
  }

  private void paintMarks(Graphics2D g2) {
    Font plain = getFont().deriveFont(Font.BOLD, 14f);
    g2.setFont(plain);
    for (BolLayout.Mark mark : layout.marks()) {
      int baseline = (int) ((BolLayout.LINE_PITCH * mark.line() + BolLayout.TOP) * YSCALE) - 8;
      g2.setColor(mark.sam() ? SAM : Color.BLACK);
      g2.drawString(mark.text(), mark.x() + 3, baseline);
      g2.drawLine(mark.x(), baseline - 14, mark.x(), baseline + 8);
    }
  }

  @Override
  public Dimension getPreferredScrollableViewportSize() {
    return getPreferredSize();
  }

  @Override
  public int getScrollableUnitIncrement(Rectangle visible, int orientation, int direction) {
    return orientation == SwingConstants.VERTICAL ? (int) (BolLayout.LINE_PITCH * YSCALE) : 20;
  }

  @Override
  public int getScrollableBlockIncrement(Rectangle visible, int orientation, int direction) {
    return orientation == SwingConstants.VERTICAL ? visible.height : visible.width;
  }

  @Override
  public boolean getScrollableTracksViewportWidth() {
    return true;
  }

  @Override
  public boolean getScrollableTracksViewportHeight() {
    return false;
  }
}
