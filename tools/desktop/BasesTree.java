import java.util.function.BiConsumer;
import javax.swing.JTree;
import javax.swing.tree.DefaultMutableTreeNode;
import javax.swing.tree.DefaultTreeModel;
import javax.swing.tree.TreePath;
import javax.swing.tree.TreeSelectionModel;

/**
 * The loaded bases as a tree: each base, its folders and sub-folders, and
 * the items in them. Selecting an item tells the listener (base, item
 * handle); selecting a folder tells it (base, null) and remembers the folder
 * for new items.
 */
final class BasesTree extends JTree {
  private static final long serialVersionUID = 1L;
  /** One node: a base (no entry), a folder or an item of `base`. */
  record Node(String base, RunDemo.Entry entry, boolean folder) {
    @Override
    public String toString() {
      return entry == null ? base : entry.name();
    }
  }

  private final DefaultMutableTreeNode root = new DefaultMutableTreeNode("Bases");
  private BiConsumer<String, String> opened = (base, item) -> {};

  BasesTree() {
    setModel(new DefaultTreeModel(root));
    setRootVisible(false);
    setShowsRootHandles(true);
    getSelectionModel().setSelectionMode(TreeSelectionModel.SINGLE_TREE_SELECTION);
    addTreeSelectionListener(event -> {
      Node node = selectedNode();
      if (node == null) return;
      opened.accept(node.base(), node.folder() || node.entry() == null ? null : node.entry().handle());
    });
    reload();
  }

  void onOpen(BiConsumer<String, String> opened) {
    this.opened = opened;
  }

  /** Lists the bases again, keeping the selected node when it still exists. */
  void reload() {
    root.removeAllChildren();
    for (String base : RunDemo.names(PerformanceManager.GetAllInstruments())) {
      DefaultMutableTreeNode baseNode = new DefaultMutableTreeNode(new Node(base, null, true));
      for (RunDemo.Entry folder : RunDemo.entries(PerformanceManager.GetRootFolders(base))) {
        baseNode.add(folderNode(base, folder, 0));
      }
      root.add(baseNode);
    }
    ((DefaultTreeModel) getModel()).reload();
    for (int base = root.getChildCount() - 1; base >= 0; --base) {
      expandPath(new TreePath(((DefaultMutableTreeNode) root.getChildAt(base)).getPath()));
    }
  }

  // Folders nest as the base keeps them; a depth cap guards against a cycle.
  private DefaultMutableTreeNode folderNode(String base, RunDemo.Entry folder, int depth) {
    DefaultMutableTreeNode node = new DefaultMutableTreeNode(new Node(base, folder, true));
    if (depth > 32) return node;
    for (RunDemo.Entry sub : RunDemo.entries(PerformanceManager.GetSubFolders(base, folder.handle()))) {
      node.add(folderNode(base, sub, depth + 1));
    }
    for (RunDemo.Entry item : RunDemo.entries(PerformanceManager.GetItems(base, folder.handle()))) {
      node.add(new DefaultMutableTreeNode(new Node(base, item, false)));
    }
    return node;
  }

  Node selectedNode() {
    TreePath path = getSelectionPath();
    if (path == null) return null;
    Object value = ((DefaultMutableTreeNode) path.getLastPathComponent()).getUserObject();
    return value instanceof Node node ? node : null;
  }

  /** The folder handle of the selected node: itself, or the folder holding the selected item. */
  String selectedFolder() {
    TreePath path = getSelectionPath();
    if (path == null) return null;
    for (TreePath at = path; at != null; at = at.getParentPath()) {
      Object value = ((DefaultMutableTreeNode) at.getLastPathComponent()).getUserObject();
      if (value instanceof Node node && node.folder() && node.entry() != null) return node.entry().handle();
    }
    return null;
  }

  /** Selects (and so opens) the first item named `name` of `base`; false when there is none. */
  boolean selectItem(String base, String name) {
    for (int i = 0; i < root.getChildCount(); ++i) {
      DefaultMutableTreeNode baseNode = (DefaultMutableTreeNode) root.getChildAt(i);
      if (!((Node) baseNode.getUserObject()).base().equals(base)) continue;
      var nodes = baseNode.depthFirstEnumeration();
      while (nodes.hasMoreElements()) {
        DefaultMutableTreeNode node = (DefaultMutableTreeNode) nodes.nextElement();
        if (node.getUserObject() instanceof Node n && !n.folder() && n.entry().name().equals(name)) {
          TreePath path = new TreePath(node.getPath());
          setSelectionPath(path);
          scrollPathToVisible(path);
          // Once the tree has laid out the expanded path, show it.
          javax.swing.SwingUtilities.invokeLater(() -> scrollPathToVisible(path));
          return true;
        }
      }
    }
    return false;
  }
}
