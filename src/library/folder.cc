#include "library/folder.h"

#include <typeinfo>
#include <vector>

#include <sys/stat.h>

#include "library/factory.h"
#include "library/folder_key.h"
#include "library/raag_properties.h"
#include "library/tree_sets.h"
#include "model/rhythmic_item.h"
#include "platform/native_path.h"
#include "platform/rw_stream.h"

namespace {

TWFactory* loadingLibrary(RWvistream& in) {
  TWFactory* library = in.services().get<TWFactory>();
  if (library == nullptr) throw RWStreamError("a folder can only be read into a library being loaded");
  return library;
}

}  // namespace

// ---------------------------------------------------------------- TWFolder

TWFolder::TWFolder(TWFactory* factory) : factory_(factory) {
  subFolders_.setLibrary(factory_);
  if (factory_ != nullptr) {
    factory_->adoptFolder(this);
    owned_ = true;
  }
}

TWFolder::TWFolder(const TWFolder& other) : RWCollectable(other), TWHostNamed(other), factory_(other.factory_) {}

TWFolder::~TWFolder() {
  // Whatever still refers to this folder is told, so that nothing reaches it
  // afterwards: a partly read tree can lose a folder before its items and
  // sub-folders (the stream destroys an object whose read failed).
  for (RWCollectable* member : items_) static_cast<TWRhythmicItem*>(member)->orphan(factory_);
  // Every sub-folder naming this one as parent is here (the listed ones are
  // among them), whether or not this folder lists it.
  for (TWSubFolder* child : children_) child->parent_ = nullptr;
  children_.clear();
  items_.clear();
  subFolders_.clear();
  if (owned_ && factory_ != nullptr) factory_->releaseFolder(this);
}

void TWFolder::joinLibrary(TWFactory* factory) {
  if (owned_ && factory_ == factory) return;
  if (owned_ && factory_ != nullptr) factory_->releaseFolder(this);
  factory_ = factory;
  subFolders_.setLibrary(factory_);
  owned_ = factory_ != nullptr;
  if (owned_) factory_->adoptFolder(this);
}

void TWFolder::createDirectory(const RWCString&) const {}

TWRootFolder* TWFolder::rootFolder() {
  TWFolder* folder = this;
  while (folder != nullptr && !folder->isRoot()) folder = folder->parentFolder();
  return dynamic_cast<TWRootFolder*>(folder);
}

int TWFolder::compareTo(const RWCollectable* other) const {
  const auto* folder = dynamic_cast<const TWFolder*>(other);
  if (folder == nullptr) return RWCollectable::compareTo(other);
  RWCString mine = path();
  RWCString theirs = folder->path();
  return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

unsigned TWFolder::hash() const { return name().hash(); }

bool TWFolder::isEqual(const RWCollectable* other) const {
  if (other == this) return true;
  if (other == nullptr) return false;
  // Folders of one name are mostly of one class, which needs no search of
  // the class tree.
  const auto* folder = typeid(*other) == typeid(*this) ? static_cast<const TWFolder*>(other)
                                                       : dynamic_cast<const TWFolder*>(other);
  return folder != nullptr && samePath(this, folder);
}

bool TWFolder::samePath(const TWFolder* a, const TWFolder* b) {
  // Two sub-folders of different plain names end their paths differently;
  // of one name, their paths are equal when their parents' are.
  const TWFolder* x = a;
  const TWFolder* y = b;
  while (x != y) {
    // Keys (and copies) are owned by no library; a key's path is its own.
    if (x == nullptr || y == nullptr || !x->owned_ || !y->owned_) break;
    if (x->isRoot() || y->isRoot()) {
      if (x->isRoot() && y->isRoot()) return x->path() == y->path();
      break;
    }
    // Owned folders that are not roots are sub-folders (keys are owned by none).
    const RWCString& xName = static_cast<const TWSubFolder*>(x)->storedName();
    const RWCString& yName = static_cast<const TWSubFolder*>(y)->storedName();
    if (!(xName == yName)) {
      if (isPlainPathName(xName.view()) && isPlainPathName(yName.view())) return false;
      break;
    }
    x = x->parentFolder();
    y = y->parentFolder();
  }
  return x == y || a->path() == b->path();
}

bool TWFolder::hasPath(const TWFolder* folder, std::string_view text) {
  if (!folder->owned_) return folder->path().view() == text;
  // Owned folders that are not roots are sub-folders, whose path is the
  // path above them and their name with a backslash (TWSubFolder::path).
  const TWFolder* x = folder;
  while (x != nullptr && !x->isRoot()) {
    const RWCString name = x->owned_ ? RWCString() : x->name();
    const std::string_view own = x->owned_ ? static_cast<const TWSubFolder*>(x)->storedName().view() : name.view();
    if (text.size() <= own.size() || text.back() != '\\' || text.substr(text.size() - 1 - own.size(), own.size()) != own)
      return false;
    text.remove_suffix(own.size() + 1);
    x = x->parentFolder();
  }
  return x != nullptr ? x->path().view() == text : text.empty();
}

void TWFolder::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << subFolders_;
}

void TWFolder::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  joinLibrary(loadingLibrary(in));
  // Items re-enter as they are read; none are stored with the folder.
  items_.clear();
  subFolders_.setLibrary(factory_);
  in.restoreInPlace(subFolders_);
}

bool TWFolder::enterItem(TWRhythmicItem* item) {
  if (item == nullptr || factory_ == nullptr || !owned_) return false;
  // The set holds at most one item of a path: insert hands back the item
  // itself when it is held already (nothing new to adopt), another when
  // the path is taken.
  factory_->prefetchAdoption(item);
  const std::size_t before = items_.entries();
  if (items_.insert(item) != item) return false;
  if (items_.entries() != before) factory_->adoptItem(item);
  return true;
}

void TWFolder::leaveItem(TWRhythmicItem* item) {
  if (items_.removeReference(item) != nullptr && factory_ != nullptr) factory_->releaseItem(item);
}

bool TWFolder::holdsItem(const TWRhythmicItem* item) const {
  // The set holds at most one item of a path, so this is an identity test.
  return item != nullptr && items_.find(item) == item;
}

// ---------------------------------------------------------------- TWRootFolder

TWRootFolder::TWRootFolder() = default;

TWRootFolder::TWRootFolder(const RWCString& name, TWFactory* factory) : TWFolder(factory), name_(name) {}

TWRootFolder::TWRootFolder(const TWRootFolder& other)
    : TWFolder(other),
      name_(other.name_),
      defaultItem_(other.defaultItem_),
      raagProperties_(other.raagProperties_ ? std::make_unique<TWRaagProperties>(*other.raagProperties_) : nullptr) {}

TWRootFolder::~TWRootFolder() = default;

bool TWRootFolder::legacyLayout() const { return factory() != nullptr && factory()->legacyLayout(); }

RWCString TWRootFolder::path() const { return legacyLayout() ? RWCString() : RWCString(name_) + ":"; }

RWCString TWRootFolder::name() const { return legacyLayout() ? RWCString() : RWCString(name_); }

void TWRootFolder::setRaagProperties(std::unique_ptr<TWRaagProperties> properties) {
  raagProperties_ = std::move(properties);
}

void TWRootFolder::saveGuts(RWvostream& out) const {
  name_.recursiveSaveOn(out);
  TWFolder::saveGuts(out);
  if (!legacyLayout()) {
    out << raagProperties_.get();
    out << static_cast<const RWCollectable*>(defaultItem_);
  }
}

void TWRootFolder::restoreGuts(RWvistream& in) {
  in.restoreInPlace(name_);
  TWFolder::restoreGuts(in);
  if (legacyLayout()) return;
  bool created = false;
  TWRaagProperties* properties = in.restoreTyped<TWRaagProperties>(created);
  // A properties record is owned by exactly one root.
  if (properties != nullptr && !created) throw RWCorruptStreamError("raga properties shared by two roots");
  raagProperties_.reset(properties);
  defaultItem_ = in.restoreTyped<TWRhythmicItem>();
}

// ---------------------------------------------------------------- TWSubFolder

TWSubFolder::TWSubFolder() = default;

TWSubFolder::TWSubFolder(const RWCString& name, TWFolder* parent)
    : TWFolder(parent != nullptr ? parent->factory() : nullptr), name_(name) {
  setParent(parent);
}

// A copy keeps the parent for its path, so the parent must know of it too.
TWSubFolder::TWSubFolder(const TWSubFolder& other) : TWFolder(other), name_(other.name_) { setParent(other.parent_); }

TWSubFolder::~TWSubFolder() {
  // parent_ is live or null: a parent that goes first nulls it.
  setParent(nullptr);
}

void TWSubFolder::setParent(TWFolder* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    parent_->mutableSubFolders().removeReference(this);
    parent_->children_.erase(this);
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.insert(this);
}

RWCString TWSubFolder::path() const {
  std::vector<const TWFolder*> chain;
  const TWFolder* folder = this;
  while (folder != nullptr && !folder->isRoot()) {
    chain.push_back(folder);
    folder = folder->parentFolder();
  }
  RWCString text = folder != nullptr ? folder->path() : RWCString();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) text.append((*it)->name().view()).append("\\");
  return text;
}

void TWSubFolder::createDirectory(const RWCString& baseDirectory) const {
  // A name such as ".." or one holding "/" would reach outside the base
  // directory; such a folder (and everything below it) gets no directory.
  for (const TWFolder* up = this; up != nullptr && !up->isRoot(); up = up->parentFolder())
    if (!isPlainFileName(up->name().view())) return;
  if (parent_ != nullptr) parent_->createDirectory(baseDirectory);
  RWCString full = path();
  std::size_t colon = full.last(':');
  RWCString relative = colon == RW_NPOS ? full : full.from(colon + 1);
  std::string directory = nativePath(std::string(baseDirectory.view()) + "\\" + std::string(relative.view()));
  // An existing directory is what we want, and other failures are ignored:
  // callers only need the directories where they can be made.
  (void)::mkdir(directory.c_str(), 0777);
}

void TWSubFolder::saveGuts(RWvostream& out) const {
  name_.recursiveSaveOn(out);
  out << static_cast<const RWCollectable*>(parent_);
  TWFolder::saveGuts(out);
}

void TWSubFolder::restoreGuts(RWvistream& in) {
  in.restoreInPlace(name_);
  TWFolder* parent = in.restoreTyped<TWFolder>();
  if (parent == nullptr) throw RWCorruptStreamError("a sub-folder without a parent");
  // Paths are computed by walking up the parents: a chain that led back to
  // this folder would never end.
  for (const TWFolder* up = parent; up != nullptr; up = up->parentFolder())
    if (up == this) throw RWCorruptStreamError("a folder inside itself");
  setParent(parent);
  TWFolder::restoreGuts(in);
}

// ---------------------------------------------------------------- TWFolderKey

RWCString TWFolderKey::leafName(const RWCString& text, bool dropLast) {
  if (text.isNull()) return RWCString();
  RWCString rest = dropLast ? text(0, text.length() - 1) : text;
  std::size_t at = rest.last('\\');
  if (at == RW_NPOS) at = rest.last(':');
  return at == RW_NPOS ? rest : rest.from(at + 1);
}

RWCString TWFolderKey::name() const { return leafName(path_, true); }
