#include "platform/rw_stream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/rw_collections.h"
#include "platform/rw_factory.h"

namespace {

// The library's own collections, which own none of their members (classes
// derived from them may, so the exact class counts).
bool isPlainCollection(const RWCollectable& object) {
  // Most objects read are of other classes: their identifier, unlike a
  // comparison of type names, settles it at once.
  const RWClassID id = object.isA();
  if (id != rwids::kOrdered && id != rwids::kSet && id != rwids::kBag && id != rwids::kHashDictionary) return false;
  // typeid on a polymorphic reference gives the most derived class, so a subclass that inherits
  // isA passes the identifier test but is rejected below.
  const std::type_info& type = typeid(object);
  return type == typeid(RWOrdered) || type == typeid(RWSet) || type == typeid(RWBag) ||
         type == typeid(RWHashDictionary);
}

// Falls back to the number when the class has no name, as in "class 77".
std::string describe(RWClassID id) {
  std::string name = rwClassName(id);
  return name.empty() ? "class " + std::to_string(id) : name;
}

}  // namespace

RWUnknownClassError::RWUnknownClassError(RWClassID id)
    : RWStreamError("unknown class identifier " + std::to_string(id)), id_(id) {}

RWWrongClassError::RWWrongClassError(RWClassID found, const char* expected)
    : RWStreamError("found " + describe(found) + " where " + expected + " was expected"),
      found_(found) {}

// ---------------------------------------------------------------- writing

RWvostream::~RWvostream() = default;

// Counts the objects being written; the outermost hands the buffer on as it
// ends, also when it throws, so that what was written before an error is
// where it was before buffering.
class RWvostream::WriteGuard {
 public:
  explicit WriteGuard(RWvostream& out) : out_(out), unwinding_(std::uncaught_exceptions()) { ++out_.writing_; }
  // A byte stream that throws on failure passes its error on, as it did
  // when values went straight through, except while an error is on its way.
  ~WriteGuard() noexcept(false) {
    if (--out_.writing_ != 0) return;
    if (std::uncaught_exceptions() == unwinding_) {
      out_.flushBuffer();
      return;
    }
    try {
      out_.flushBuffer();
    } catch (...) {
    }
  }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

  // Objects nest as deeply as a writer's data does, and every level costs a
  // frame of savePointer and writeObject: what only the outermost call or a
  // rare case needs lives out here, outside those frames.
  [[gnu::noinline]] static void outermost(RWvostream& out, const RWCollectable* pointer,
                                          const RWCollectable* inPlace) {
    out.checkClasses();
    WriteGuard guard(out);
    if (inPlace != nullptr)
      out.saveInPlace(*inPlace);
    else
      out.savePointer(pointer);
  }
  [[gnu::noinline]] static void wait(ClassRecord& record, const RWCollectable& object, std::uint32_t index) {
    record.waiting.push_back(Waiting{&object, index});
  }
  [[noreturn, gnu::noinline]] static void refuse(RWClassID id) {
    throw RWStreamError("cannot store an object of unregistered " + describe(id));
  }

 private:
  RWvostream& out_;
  int unwinding_;
};

void RWvostream::flushBuffer() {
  const std::size_t count = used_;
  used_ = 0;
  if (count != 0) putBytes(buffer_, count);
}

// Strings are written inside objects many thousand times: the outermost
// case alone needs handing on, as a single value does, and no guard (what
// throws leaves nothing buffered behind it).
RWvostream& RWvostream::operator<<(const RWCString& text) {
  const std::size_t length = text.length();
  if (length > RWvistream::kMaxStringLength) throw RWStreamError("string too long to store");
  std::size_t at = used_;
  if (kBufferSize - at < sizeof(std::uint32_t) + length) {
    flushBuffer();
    at = 0;
  }
  rw_bytes::encode(static_cast<std::uint32_t>(length), buffer_ + at);
  at += sizeof(std::uint32_t);
  if (length <= kBufferSize - at) {
    if (length != 0) std::memcpy(buffer_ + at, text.data(), length);
    used_ = at + length;
    if (writing_ == 0) flushBuffer();
  } else {
    used_ = at;
    flushBuffer();
    putBytes(text.data(), length);
  }
  return *this;
}

void RWvostream::savePointer(const RWCollectable* object) {
  if (writing_ == 0) return WriteGuard::outermost(*this, object, nullptr);
  if (object == nullptr) {
    putTag(rw_tags::kNull);
    return;
  }
  const RWClassID id = object->isA();
  // A neverShared object is not looked for: it cannot have been written.
  // (Nor is one of a class that is not registered: writeObject refuses it.)
  ClassState& state = classState(id);
  if ((state.facts & kStorable) == 0 || isUnshared(state) || state.record == 0)
    return writeObject(rw_tags::kNewObject, *object, id);
  ClassRecord& record = records_[state.record - 1];
  std::uint32_t seen = record.table.find(object);
  if (seen == RWIdentityTable::kAbsent) {
    if (record.waiting.empty()) return writeObject(rw_tags::kNewObject, *object, id);
    enterWaiting(record);
    seen = record.table.find(object);
    if (seen == RWIdentityTable::kAbsent) return writeObject(rw_tags::kNewObject, *object, id);
  }
  putTag(rw_tags::kBackReference);
  *this << seen;
}

void RWvostream::saveInPlace(const RWCollectable& object) {
  if (writing_ == 0) return WriteGuard::outermost(*this, nullptr, &object);
  writeObject(rw_tags::kInPlace, object, object.isA());
}

void RWvostream::writeObject(std::uint8_t tag, const RWCollectable& object, RWClassID id) {
  ClassState& state = classState(id);
  if ((state.facts & kStorable) == 0) WriteGuard::refuse(id);
  // The index is taken before the fields, so references back to this object
  // from inside its own fields (an item's folder holding the item) resolve.
  const std::uint32_t index = nextIndex_++;
  if (!isUnshared(state)) {
    ClassRecord& record = recordOf(state, id);
    // A new object by pointer was looked for first: none of its class waits.
    if (tag == rw_tags::kInPlace) {
      // Room is mostly reserved: growing is the rare case, out of this frame.
      if (record.waiting.size() < record.waiting.capacity())
        record.waiting.push_back(Waiting{&object, index});
      else
        WriteGuard::wait(record, object, index);
    } else
      record.table.insert(&object, index);
  }
  putHead(tag, id);
  object.saveGuts(*this);
}

void RWvostream::enterWaiting(ClassRecord& record) {
  record.mostWaiting = std::max(record.mostWaiting, record.waiting.size());
  for (const Waiting& entry : record.waiting) record.table.insert(entry.object, entry.index);
  record.waiting.clear();
}

void RWvostream::addRecord(ClassState& state, RWClassID id) {
  if (records_.size() == kMaxRecords) {
    state.record = static_cast<std::uint8_t>(kMaxRecords);
    return;
  }
  records_.emplace_back().id = id;
  state.record = static_cast<std::uint8_t>(records_.size());
}

void RWvostream::checkClasses() {
  const std::uint64_t generation = rwFactoryGeneration();
  if (generation != classesGeneration_) {
    for (const std::unique_ptr<ClassState[]>& page : classPages_) {
      if (page == nullptr) continue;
      for (std::size_t at = 0; at < kClassPageSize; ++at)
        page[at].facts = static_cast<std::uint8_t>(page[at].facts & ~(kStorable | kUnshared));
    }
  }
  classesGeneration_ = generation;
}

void RWvostream::learnClass(ClassState& state, RWClassID id) {
  const RWClassFacts known = rwClassFacts(id);
  if (!known.registered) return;
  state.facts |= kStorable;
  if (known.sharing == RWSharing::neverShared) state.facts |= kUnshared;
}

RWStreamExtent RWvostream::extent() const {
  RWStreamExtent extent;
  for (const ClassRecord& record : records_)
    extent.classes.push_back(
        RWStreamExtent::Class{record.id, record.table.size(), std::max(record.mostWaiting, record.waiting.size())});
  return extent;
}

void RWvostream::reserve(const RWStreamExtent& extent) {
  checkClasses();
  // No reader takes a stream of more objects: figures past that are not
  // taken at their word.
  constexpr std::size_t most = RWvistream::kMaxObjects;
  for (const RWStreamExtent::Class& known : extent.classes) {
    ClassRecord& record = recordOf(classState(known.id), known.id);
    record.table.reserve(std::min(known.entered, most));
    record.waiting.reserve(std::min(known.waiting, most));
  }
}

RWvostream& operator<<(RWvostream& out, const RWCollectable* object) {
  out.savePointer(object);
  return out;
}

RWvostream& operator<<(RWvostream& out, const RWCollectable& object) {
  out.saveInPlace(object);
  return out;
}

// ---------------------------------------------------------------- reading

class RWvistream::NestingGuard {
 public:
  explicit NestingGuard(RWvistream& in) : in_(in) {
    const int depth = ++in_.depth_;
    if (depth > kMaxNesting) {
      --in_.depth_;
      throw RWCorruptStreamError("objects nested too deeply");
    }
    // The creators kept hold for the factory as it is as each outermost
    // read begins, not asked again for every object.
    if (depth == 1) in_.checkCreators();
  }
  ~NestingGuard() {
    if (--in_.depth_ != 0) return;
    // A byte stream that throws on a bad state still gets that state.
    try {
      in_.endObjectReads();
    } catch (...) {
    }
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  RWvistream& in_;
};

RWvistream::~RWvistream() {
  for (const Discarded& held : discarded_) {
    if (held.allocated)
      delete held.object;
    else
      std::destroy_at(held.object);  // its space goes with discardedBlocks_
  }
}

void* RWvistream::discardedSpace(std::size_t size) {
  constexpr std::size_t kUnit = sizeof(std::max_align_t);
  constexpr std::size_t kBlockUnits = 512;  // 8 KiB
  const std::size_t units = (size + kUnit - 1) / kUnit;
  // A value larger than a block (none of the library's) has one of its own,
  // taken as full.
  if (discardedBlocks_.empty() || discardedBlockUsed_ + units > kBlockUnits) {
    discardedBlocks_.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(std::max(units, kBlockUnits)));
    discardedBlockUsed_ = 0;
  }
  void* place = discardedBlocks_.back().get() + discardedBlockUsed_;
  discardedBlockUsed_ += units;
  return place;
}

RWvistream::ReadTable::~ReadTable() {
  for (std::uint32_t chunk = 0; chunk < chunkCount_; ++chunk) delete[] chunks_[chunk];
}

void RWvistream::ReadTable::addChunk() {
  if (chunkCount_ == std::size(chunks_)) throw RWCorruptStreamError("too many objects");
  RWCollectable** chunk = new RWCollectable*[kChunkSize];
  chunks_[chunkCount_++] = chunk;
  next_ = chunk;
  end_ = chunk + kChunkSize;
}

void RWvistream::takeBytes(void* bytes, std::size_t count) {
  auto* to = static_cast<std::uint8_t*>(bytes);
  const std::size_t held = std::min(count, static_cast<std::size_t>(end_ - next_));
  if (held != 0) std::memcpy(to, next_, held);
  next_ += held;
  if (held < count) getBytes(to + held, count - held);
}

RWvistream& RWvistream::operator>>(RWCString& text) {
  std::uint32_t length;
  *this >> length;
  if (length > kMaxStringLength) throw RWCorruptStreamError("string length out of range");
  // Mostly the window holds the whole text: one copy, straight from it.
  if (static_cast<std::size_t>(end_ - next_) >= length) {
    text = RWCString(std::string(reinterpret_cast<const char*>(next_), length));
    next_ += length;
    return *this;
  }
  // Else read in bounded chunks, so that a forged length in a short file
  // fails on the missing bytes instead of allocating the whole length first.
  std::string result;
  char chunk[4096];
  while (result.size() < length) {
    std::size_t part = std::min<std::size_t>(sizeof chunk, length - result.size());
    takeBytes(chunk, part);
    result.append(chunk, part);
  }
  text = RWCString(std::move(result));
  return *this;
}

void RWvistream::checkUsable() const {
  if (failed_) throw RWStreamError("object stream already failed");
}

RWCollectable* RWvistream::restorePointer() {
  bool created = false;
  return restorePointer(created);
}

RWCollectable* RWvistream::readReference(bool& created) {
  // A new object inside an object read, head in the window: what readPointer
  // would do, without its frames.
  if (mayTakeShortPath() && end_ - next_ >= 3 && *next_ == rw_tags::kNewObject) {
    const auto id = rw_bytes::decode<std::uint16_t>(next_ + 1);
    next_ += 3;
    ++depth_;
    RWCollectable* object;
    try {
      object = readNewObject(id);
    } catch (...) {
      failed_ = true;
      --depth_;
      throw;
    }
    --depth_;
    created = !isAdopted(object);
    return object;
  }
  checkUsable();
  try {
    return readPointer(created);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

RWCollectable* RWvistream::readPointer(bool& created) {
  NestingGuard nesting(*this);
  const auto tag = takeValue<std::uint8_t>();
  switch (tag) {
    case rw_tags::kNull:
      return nullptr;
    case rw_tags::kBackReference: {
      std::uint32_t index;
      *this >> index;
      if (index >= read_.size()) throw RWCorruptStreamError("back reference to an object not yet read");
      return read_[index];
    }
    case rw_tags::kNewObject: {
      std::uint16_t id;
      *this >> id;
      RWCollectable* object = readNewObject(id);
      created = !isAdopted(object);
      return object;
    }
    default:
      throw RWCorruptStreamError("bad object tag " + std::to_string(tag));
  }
}

RWCollectable* RWvistream::readNewObject(RWClassID id) {
  read_.makeRoom();
  bool plain = false;
  std::unique_ptr<RWCollectable> object(createObject(id, plain));
  if (object == nullptr) throw RWUnknownClassError(id);
  const std::uint32_t index = read_.push(object.get());
  // A child of a plain collection, which holds it without owning it.
  const std::uint32_t outer = readingPlain_;
  if (outer != kNotPlain) plainChildren_[outer].push_back(index);
  std::uint32_t children = kNotPlain;
  if (plain) {
    children = static_cast<std::uint32_t>(plainChildren_.size());
    plainChildren_.emplace_back();
    plainIndex_.insert_or_assign(object.get(), children);
  }
  readingPlain_ = children;
  // On failure the object is destroyed here; its slot is left dangling,
  // which is safe only because the failure also closes the stream.
  try {
    object->restoreGuts(*this);
  } catch (...) {
    readingPlain_ = outer;
    if (isAdopted(object.get())) object.release();  // its manager destroys it
    throw;
  }
  readingPlain_ = outer;
  return object.release();
}

void RWvistream::checkCreators() {
  const std::uint64_t generation = rwFactoryGeneration();
  if (generation != creatorsGeneration_) {
    for (Creator& creator : creators_) creator = Creator{};
    creatorsGeneration_ = generation;
  }
}

RWCollectable* RWvistream::createObject(RWClassID id, bool& plain) {
  Creator& cached = creators_[id % std::size(creators_)];
  if (cached.create == nullptr || cached.id != id) {
    RWUserCreator create = rwFactoryCreator(id);
    if (create == nullptr) return nullptr;
    cached = Creator{id, create, nullptr, false};
  }
  RWCollectable* object = cached.create();
  if (object == nullptr) return nullptr;
  // Whether an object is a plain collection follows from its class alone.
  const std::type_info* made = &typeid(*object);
  if (made != cached.made) {
    cached.plain = isPlainCollection(*object);
    cached.made = made;
  }
  plain = cached.plain;
  return object;
}

std::vector<RWCollectable*> RWvistream::createdWith(const std::vector<RWCollectable*>& objects) const {
  std::unordered_set<RWCollectable*> seen;
  std::vector<RWCollectable*> closure;
  std::vector<RWCollectable*> pending(objects.rbegin(), objects.rend());
  while (!pending.empty()) {
    RWCollectable* object = pending.back();
    pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
    closure.push_back(object);
    if (!isPlainCollection(*object)) continue;
    auto found = plainIndex_.find(object);
    if (found == plainIndex_.end()) continue;
    // Every child of a plain collection is one of its members new in the
    // stream; they are alive, since the collection's read completed.
    // Latest first, as they were always taken.
    const std::vector<std::uint32_t>& children = plainChildren_[found->second];
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      RWCollectable* member = read_[*child];
      if (member != nullptr && !isAdopted(member)) pending.push_back(member);
    }
  }
  return closure;
}

void RWvistream::destroyCreated(const std::vector<RWCollectable*>& objects) {
  failed_ = true;
  // The list is complete before the first delete; building it examines the objects and would
  // otherwise touch freed ones.
  for (RWCollectable* object : createdWith(objects)) {
    plainIndex_.erase(object);
    delete object;
  }
}

RWCollectable* RWvistream::restoreHeld() {
  bool created = false;
  RWCollectable* object = restorePointer(created);
  if (!created) return object;
  for (RWCollectable* held : createdWith({object})) {
    discarded_.push_back(Discarded{held, true});
    forget(held);
  }
  return object;
}

void RWvistream::forget(const RWCollectable* object) {
  if (object == nullptr) return;
  read_.forEach([object](RWCollectable*& slot) {
    if (slot == object) slot = nullptr;
  });
}

void RWvistream::restoreInPlace(RWCollectable& object) {
  // Inside an object read, head in the window and of the object's class:
  // the checks of the full way below come down to these.
  if (!takeInPlaceHead(object.isA())) return restoreInPlaceFully(object);
  ++depth_;
  try {
    read_.makeRoom();
    read_.push(&object);
    object.restoreGuts(*this);
  } catch (...) {
    failed_ = true;
    --depth_;
    throw;
  }
  --depth_;
}

void RWvistream::restoreInPlaceFully(RWCollectable& object) {
  checkUsable();
  try {
    NestingGuard nesting(*this);
    const auto tag = takeValue<std::uint8_t>();
    if (tag != rw_tags::kInPlace)
      throw RWCorruptStreamError("expected an embedded object, found tag " + std::to_string(tag));
    std::uint16_t id;
    *this >> id;
    if (id != object.isA()) throw RWWrongClassError(id, describe(object.isA()).c_str());
    read_.makeRoom();
    read_.push(&object);
    object.restoreGuts(*this);
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void RWvistream::beginMember(RWClassID id, RWCollectable& object) {
  checkUsable();
  const int depth = ++depth_;
  try {
    if (depth > kMaxNesting) throw RWCorruptStreamError("objects nested too deeply");
    if (depth == 1) checkCreators();
    const auto tag = takeValue<std::uint8_t>();
    if (tag != rw_tags::kInPlace)
      throw RWCorruptStreamError("expected an embedded object, found tag " + std::to_string(tag));
    std::uint16_t found;
    *this >> found;
    if (found != id) throw RWWrongClassError(found, describe(id).c_str());
    read_.makeRoom();
    read_.push(&object);
  } catch (...) {
    failed_ = true;
    endMember();
    throw;
  }
}

void RWvistream::restoreInPlaceOwningMembers(RWCollectable& collection) {
  // Saved and put back, also on failure, so that after a nested read of this kind membersOwned
  // answers for the outer collection again.
  const RWCollectable* outer = owningCollection_;
  owningCollection_ = &collection;
  try {
    restoreInPlace(collection);
  } catch (...) {
    owningCollection_ = outer;
    throw;
  }
  owningCollection_ = outer;
}

RWvistream& operator>>(RWvistream& in, RWCollectable*& object) {
  // If the read throws, the caller is left with null rather than an old pointer.
  object = nullptr;
  object = in.restorePointer();
  return in;
}

RWvistream& operator>>(RWvistream& in, RWCollectableString*& object) {
  tryRecursiveRestore(in, object);
  return in;
}

// ---------------------------------------------------------------- portable forms

// Straight to the stream buffer, without the formatted stream's sentry, with
// the same state on failure.
void RWpostream::putBytes(const void* bytes, std::size_t count) {
  std::streambuf* buffer = bytes_.good() ? bytes_.rdbuf() : nullptr;
  if (buffer == nullptr) {
    bytes_.setstate(std::ios::badbit);
    return;
  }
  const auto wanted = static_cast<std::streamsize>(count);
  if (buffer->sputn(static_cast<const char*>(bytes), wanted) != wanted) bytes_.setstate(std::ios::badbit);
}

bool RWpistream::refill() {
  std::streambuf* buffer = bytes_.good() ? bytes_.rdbuf() : nullptr;
  if (buffer == nullptr || !readingObject()) return false;
  // Makes the buffer hold what comes next, without taking it, so that what
  // it holds (and no more) can be taken and later given back.
  if (std::char_traits<char>::eq_int_type(buffer->sgetc(), std::char_traits<char>::eof())) return false;
  const std::streamsize held = buffer->in_avail();
  if (held <= 0) return false;
  const std::streamsize got =
      buffer->sgetn(reinterpret_cast<char*>(window_), std::min<std::streamsize>(held, kWindow));
  if (got <= 0) return false;
  next_ = window_;
  end_ = window_ + got;
  return true;
}

void RWpistream::getBytes(void* bytes, std::size_t count) {
  auto* to = static_cast<std::uint8_t*>(bytes);
  // Short values come through the window; a longer run, which would not
  // fit it, goes straight on.
  while (count != 0 && count < kWindow && refill()) {
    const std::size_t part = std::min(count, static_cast<std::size_t>(end_ - next_));
    std::memcpy(to, next_, part);
    next_ += part;
    to += part;
    count -= part;
  }
  if (count == 0) return;
  std::streambuf* buffer = bytes_.good() ? bytes_.rdbuf() : nullptr;
  const auto wanted = static_cast<std::streamsize>(count);
  if (buffer == nullptr || buffer->sgetn(reinterpret_cast<char*>(to), wanted) != wanted) {
    bytes_.setstate(std::ios::eofbit | std::ios::failbit);
    throw RWTruncatedStreamError("stream ends early");
  }
}

void RWpistream::endObjectReads() {
  const std::uint8_t* const first = next_;
  const std::uint8_t* last = end_;
  next_ = end_ = nullptr;
  if (first == last) return;
  // What was read ahead still stands in the buffer, just before its position.
  std::streambuf* buffer = bytes_.rdbuf();
  while (last != first &&
         !std::char_traits<char>::eq_int_type(buffer->sputbackc(static_cast<char>(last[-1])),
                                               std::char_traits<char>::eof()))
    --last;
  if (last == first) return;
  // A buffer that does not take bytes back is moved back instead.
  if (buffer->pubseekoff(-(last - first), std::ios::cur, std::ios::in) == std::streampos(-1))
    bytes_.setstate(std::ios::badbit);
}
