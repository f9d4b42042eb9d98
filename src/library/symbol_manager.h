// The shared attribute strings of one library: gharana, composer, reporter,
// style and cycle names of sequences, the texts of cells and the styles of
// strokes. Equal texts of one category are stored once, every user refers to
// that one string, and each category can be offered to the user as a list.
//
// The manager is not written as an object of its own: the strings are stored
// by the objects that refer to them (a stream keeps one copy of a string
// referred to twice), and each reader hands the strings it reads to
// registerString, which returns the string to keep.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/rw_collectable_string.h"
#include "platform/rw_hashed.h"

// The categories, as the host and the readers number them.
namespace symbol_category {
inline constexpr int kGharana = 0;
inline constexpr int kComposer = 1;
inline constexpr int kReporter = 2;
inline constexpr int kStyle = 3;
inline constexpr int kCycle = 4;
// A cell's alias, vernacular alias and comments.
inline constexpr int kCellText = 5;
inline constexpr int kStrokeStyle = 6;
inline constexpr int kCount = 7;
}  // namespace symbol_category

class RWvistream;

class TWSymbolManager {
 public:
  TWSymbolManager() = default;
  TWSymbolManager(const TWSymbolManager&) = delete;
  TWSymbolManager& operator=(const TWSymbolManager&) = delete;
  // Destroys every string it holds; users of the library die with it.
  ~TWSymbolManager();

  static bool validCategory(int category) { return category >= 0 && category < symbol_category::kCount; }

  // The string of `category` equal to `text`, created and inserted when there
  // is none yet; null for a category outside 0 to 6. The manager owns it.
  RWCollectableString* intern(int category, std::string_view text);
  // The string of `category` equal to `text`, or null.
  RWCollectableString* find(int category, std::string_view text) const;
  // What intern(category, held->view()) answers, for a string the stream
  // hands out again as a back reference (not null): mostly a string of this
  // category already, which is then the answer without a search by text.
  RWCollectableString* internReference(int category, RWCollectableString* held);

  // A string object that was just read from a file: the manager takes it over
  // and returns the string its users are to keep. That is `read` itself when
  // the category held no equal text, otherwise the equal string already held;
  // a duplicate is kept alive (not inserted) until releaseReadDuplicates,
  // because the stream may still hand it out as a back reference. A string
  // already held in another category is not moved: its text is interned here.
  // Null for a null string or a category outside 0 to 6 (the manager still
  // takes over a non-null `read`).
  RWCollectableString* registerString(int category, RWCollectableString* read);
  // Destroys the duplicates registerString kept. Call after the stream that
  // produced them is done and its users have taken the returned strings.
  void releaseReadDuplicates() { duplicates_.clear(); }
  std::size_t readDuplicateCount() const { return duplicates_.size(); }

  // Every string of the category in the set's (insertion) order, each
  // followed by `separator`; when none of them is empty, the text starts with
  // one separator, an empty first name the host offers as "no value". Empty
  // for a category outside 0 to 6.
  std::string listCategory(int category, std::string_view separator) const;
  // The strings of a category, for callers that list them another way; an
  // empty set for a category outside 0 to 6.
  const RWSet& strings(int category) const;

 private:
  std::array<RWSet, symbol_category::kCount> sets_;
  // Which category owns each string held in sets_, so that no string is ever
  // owned twice.
  std::unordered_map<const RWCollectableString*, int> owner_;
  std::unordered_map<const RWCollectableString*, std::unique_ptr<RWCollectableString>> duplicates_;
};

// Reads a string reference of `category` for the library being loaded (the
// stream's TWFactory service): a string new in the stream is handed to that
// library's symbol manager (registerString), a back reference (a string
// someone else may own, a name read in place) is interned by its text. Null
// for a null reference. Without a library being loaded, throws RWStreamError
// saying that `what` ("cell texts") can only be read into one.
RWCollectableString* restoreLibrarySymbol(RWvistream& in, int category, const char* what);
