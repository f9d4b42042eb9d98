import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.util.List;
import javax.swing.JComponent;

/**
 * A drawing of boxes with captions from a layout of the core (a practice
 * track, the track view), lifted by YSCALE and, when asked to fit, scaled
 * to the component's width; the element the core reports sounding is lit.
 */
final class LayoutPicture extends JComponent {
  private static final long serialVersionUID = 1L;
  private static final double YSCALE = 2.0;
  private static final Color BOX = new Color(0xE8, 0xEE, 0xF6);
  private static final Color SOUNDING = new Color(0xFF, 0xB3, 0x47);
  private final String empty;
  private final boolean fit;
  private transient List<BolLayout.Box> boxes = List.of();
  private int sounding = -1;

  /** `empty` is what it says while it has nothing to draw; `fit` widens or narrows the boxes to the width. */
  LayoutPicture(String empty, boolean fit) {
    this.empty = empty;
    this.fit = fit;
    setOpaque(true);
    setBackground(Color.WHITE);
    setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 12));
  }

  void show(List<BolLayout.Box> shown) {
    boxes = List.copyOf(shown);
    sounding = -1;
    revalidate();
    repaint();
  }

  List<BolLayout.Box> boxes() {
    return boxes;
  }

  void setSounding(int element) {
    sounding = element;
    repaint();
  }

  int sounding() {
    return sounding;
  }

  private Rectangle extent() {
    Rectangle all = new Rectangle();
    for (BolLayout.Box box : boxes) all.add(box.rect());
    return all;
  }

  @Override
  public Dimension getPreferredSize() {
    java.awt.Insets insets = getInsets();
    return new Dimension(fit ? 600 : (int) extent().getMaxX() + BolLayout.MARGIN + insets.left + insets.right, (int) ((extent().getMaxY() + BolLayout.MARGIN) * YSCALE) + insets.top + insets.bottom);
  }

  @Override
  protected void paintComponent(Graphics g) {
    Graphics2D g2 = (Graphics2D) g.create();
    g2.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
    g2.setColor(getBackground());
    g2.fillRect(0, 0, getWidth(), getHeight());
    java.awt.Insets insets = getInsets();
    g2.translate(insets.left, insets.top);
    int width = getWidth() - insets.left - insets.right;
    if (boxes.isEmpty()) {
      g2.setColor(Color.GRAY);
      g2.drawString(empty, 10, 20);
      g2.dispose();
      return;
    }
    double xscale = fit ? Math.max(width - BolLayout.MARGIN, 1) / Math.max(extent().getMaxX(), 1.0) : 1.0;
    FontMetrics metrics = g2.getFontMetrics();
    for (BolLayout.Box box : boxes) {
      Rectangle core = box.rect();
      int x = (int) (core.x * xscale);
      int y = (int) (core.y * YSCALE);
      int w = Math.max((int) (core.getMaxX() * xscale) - x, 1);
      int h = Math.max((int) (core.getMaxY() * YSCALE) - y, 1);
      g2.setColor(box.cell() == sounding ? SOUNDING : BOX);
      g2.fillRect(x, y, w, h);
      g2.setColor(Color.DARK_GRAY);
      g2.drawRect(x, y, Math.max(w - 1, 0), h - 1);
      if (!box.first() || w < 8) continue;
      Graphics2D clipped = (Graphics2D) g2.create(x + 1, y + 1, w - 2, h - 2);
      clipped.setColor(Color.BLACK);
      clipped.drawString(box.caption(), 2, (h - 2 + metrics.getAscent() - metrics.getDescent()) / 2);
      clipped.dispose();
    }
    g2.dispose();
  }
}
