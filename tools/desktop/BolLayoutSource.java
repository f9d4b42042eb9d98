/**
 * Where the bol view's geometry comes from. Today that is the cell exports
 * (CellExportsLayout); once the core hands out its own layouts the view
 * switches by being given another source.
 */
interface BolLayoutSource {
  /** The layout of the current item for a view `width` pixels wide; EMPTY when there is none. */
  BolLayout layout(int width);
}
