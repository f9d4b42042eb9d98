/**
 * Where the bol view's geometry comes from: the core's own layout
 * (CoreBolLayout), or any other source a view is given.
 */
interface BolLayoutSource {
  /** The layout of the current item for a view `width` pixels wide; EMPTY when there is none. */
  BolLayout layout(int width);
}
