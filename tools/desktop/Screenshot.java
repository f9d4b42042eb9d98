import java.awt.Component;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;

/** A component painted into an image and saved as PNG (written beside, then renamed). */
final class Screenshot {
  private Screenshot() {}

  static BufferedImage of(Component component) {
    BufferedImage image = new BufferedImage(Math.max(component.getWidth(), 1), Math.max(component.getHeight(), 1),
        BufferedImage.TYPE_INT_RGB);
    var g = image.createGraphics();
    try {
      component.paint(g);
    } finally {
      g.dispose();
    }
    return image;
  }

  static void save(Component component, Path file) throws IOException {
    Path partial = file.resolveSibling(file.getFileName() + ".partial");
    if (!ImageIO.write(of(component), "png", partial.toFile())) throw new IOException("no PNG writer");
    Files.move(partial, file, java.nio.file.StandardCopyOption.REPLACE_EXISTING,
        java.nio.file.StandardCopyOption.ATOMIC_MOVE);
  }
}
