#include "library/symbol_manager.h"

#include <string>

#include "library/factory.h"
#include "platform/rw_stream.h"

namespace {

// Static, so the reference strings() returns for an invalid category outlives the call.
const RWSet& emptySet() {
  static const RWSet empty;
  return empty;
}

}  // namespace

TWSymbolManager::~TWSymbolManager() {
  for (RWSet& set : sets_) set.clearAndDestroy();
}

RWCollectableString* TWSymbolManager::find(int category, std::string_view text) const {
  if (!validCategory(category)) return nullptr;
  const RWCollectableString key{RWCString(text)};
  return static_cast<RWCollectableString*>(sets_[static_cast<std::size_t>(category)].find(&key));
}

RWCollectableString* TWSymbolManager::intern(int category, std::string_view text) {
  if (!validCategory(category)) return nullptr;
  if (RWCollectableString* held = find(category, text)) return held;
  auto created = std::make_unique<RWCollectableString>(RWCString(text));
  sets_[static_cast<std::size_t>(category)].insert(created.get());
  owner_.emplace(created.get(), category);
  return created.release();
}

RWCollectableString* TWSymbolManager::internReference(int category, RWCollectableString* held) {
  // A category's set never holds two equal texts, so the string held under
  // the category is the one a search by its text finds.
  auto owned = owner_.find(held);
  if (owned != owner_.end() && owned->second == category) return held;
  return intern(category, held->view());
}

RWCollectableString* TWSymbolManager::registerString(int category, RWCollectableString* read) {
  if (read == nullptr) return nullptr;
  // The two pointer checks come before the lookup by text: a pointer already in owner_ or
  // duplicates_ has its owner, and taking it over again would delete it twice.
  auto owned = owner_.find(read);
  if (owned != owner_.end()) {
    // A string this manager already holds (the stream handed it out again).
    return owned->second == category ? read : intern(category, read->view());
  }
  if (duplicates_.contains(read)) return intern(category, read->view());
  if (validCategory(category) && find(category, read->view()) == nullptr) {
    sets_[static_cast<std::size_t>(category)].insert(read);
    owner_.emplace(read, category);
    return read;
  }
  duplicates_.emplace(read, std::unique_ptr<RWCollectableString>(read));
  return validCategory(category) ? find(category, read->view()) : nullptr;
}

std::string TWSymbolManager::listCategory(int category, std::string_view separator) const {
  if (!validCategory(category)) return std::string();
  const RWSet& set = sets_[static_cast<std::size_t>(category)];
  std::string text;
  bool hasEmpty = false;
  for (RWCollectable* member : set) {
    const auto& name = static_cast<const RWCollectableString&>(*member);
    hasEmpty = hasEmpty || name.isNull();
    text.append(name.view()).append(separator);
  }
  // With separator "|", the names A and B give "|A|B|", while an empty name followed by A gives
  // "|A|" with nothing prepended. A category without strings gives "|".
  if (!hasEmpty) text.insert(0, separator);
  return text;
}

const RWSet& TWSymbolManager::strings(int category) const {
  return validCategory(category) ? sets_[static_cast<std::size_t>(category)] : emptySet();
}

RWCollectableString* restoreLibrarySymbol(RWvistream& in, int category, const char* what) {
  bool created = false;
  RWCollectableString* read = in.restoreTyped<RWCollectableString>(created);
  if (read == nullptr) return nullptr;
  TWFactory* library = in.services().get<TWFactory>();
  if (library == nullptr) {
    if (created) delete read;
    throw RWStreamError(std::string(what) + " can only be read into a library being loaded");
  }
  // Only a string new in the stream can be handed over; a back reference may
  // be a string someone else owns (a name read in place).
  if (!created) return library->symbols().internReference(category, read);
  return library->symbols().registerString(category, read);
}
