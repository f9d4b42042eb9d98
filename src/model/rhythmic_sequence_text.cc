// Filling cells from the text a user types into them: the name of an item
// (a cell becomes that item), optionally with a beat range of a sequence
// ("Teental[5:4]": beats 5 to 8), or several bol names separated by blanks
// (the cell is split into that many cells).
#include <algorithm>
#include <vector>

#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"

namespace {

// The blank-separated words of `text`, empty ones left out.
std::vector<RWCString> wordsOf(const RWCString& text) {
  std::vector<RWCString> words;
  std::size_t at = 0;
  const std::string& all = text.str();
  while (at < all.size()) {
    std::size_t end = all.find(' ', at);
    if (end == std::string::npos) end = all.size();
    if (end > at) words.emplace_back(all.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

std::size_t TWRhythmicSequence::setCellsFromText(const RWCString& typed, std::size_t first, std::size_t last) {
  if (first >= cellCount()) return 0;
  last = std::clamp(last, first, cellCount() - 1);

  RWCString text = typed;
  RWCString range;
  std::size_t open = text.first('[');
  if (open != RW_NPOS) {
    std::size_t close = text.index("]", open);
    RWCString before = text(0, open);
    if (close == RW_NPOS) {
      range = text.from(open + 1);
      text = before;
    } else {
      range = text(open + 1, close - open - 1);
      text = before + " " + text.from(close + 1).view();
    }
  }
  text = text.strip(RWCString::both);

  TWFactory* factory = library();
  auto lookUp = [&](const RWCString& name) -> TWRhythmicItem* {
    if (factory == nullptr) return nullptr;
    if (factory->legacyLayout()) return factory->findItem(name);
    TWRootFolder* root = folder() != nullptr ? folder()->rootFolder() : nullptr;
    if (root == nullptr) root = factory->firstRootFolder();
    if (root == nullptr) return nullptr;
    return factory->findItem(root->storedName() + ":" + name.view());
  };

  TWRhythmicItem* filler = defaultItem();
  // The cells become one default cell first; whatever follows fills it.
  if (replaceCells(filler, first, last, LMFraction(), LMFraction()) == 0) return 0;

  if (TWRhythmicItem* item = lookUp(text)) {
    if (!canPlay(item)) return 1;
    LMFraction start;
    LMFraction span;
    if (!range.isNull()) {
      std::size_t colon = range.first(':');
      RWCString startText = colon == RW_NPOS ? range : range(0, colon);
      RWCString spanText = colon == RW_NPOS ? RWCString() : range.from(colon + 1);
      try {
        start = LMFraction(startText);
        span = LMFraction(spanText);
      } catch (const LMFractionError&) {
        return 1;
      }
      // A range that starts before the first beat or has a negative length
      // is refused: the cell stays the default cell.
      if ((start != LMFraction() && start < LMFraction(1)) || span < LMFraction()) return 1;
    }
    std::size_t made = replaceCells(item, first, first, start, span);
    return made != 0 ? made : 1;
  }

  std::vector<RWCString> words = wordsOf(text);
  if (words.size() > kMaxCells - (cellCount() - 1)) return 1;
  if (words.size() >= 2) splitCells(first, words.size());
  std::size_t offset = 0;
  for (const RWCString& word : words) {
    TWRhythmicItem* item = lookUp(word);
    if (item == nullptr || !canPlay(item)) item = filler;
    std::size_t made = replaceCells(item, first + offset, first + offset, LMFraction(), LMFraction());
    // A word whose item cannot be put in keeps its default cell.
    offset += made != 0 ? made : 1;
  }
  return offset;
}
