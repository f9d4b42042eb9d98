/*
 * Turns values and object graphs into bytes and back, and supplies the byte transport over
 * standard iostreams. The writer numbers each object just before its fields, and the reader
 * appends it to read_ at the same point, so a written number is a position in read_. Objects nest
 * because saveGuts and restoreGuts call back into the stream. The reader also records which read
 * created which object, so what nobody owns yet can be found and destroyed. An exception during an
 * object read sets failed_, and later object reads then throw.
 */
#include "platform/rw_stream.h"

#include <algorithm>
#include <cstring>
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

// Tags in front of every object reference; see docs/stream_format.md.
constexpr std::uint8_t kNullTag = 0;
constexpr std::uint8_t kNewObjectTag = 1;
constexpr std::uint8_t kBackReferenceTag = 2;
constexpr std::uint8_t kInPlaceTag = 3;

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

// Lowest byte first whatever the host's byte order: 0x1234 as a 16-bit value becomes 34 12.
template <class U>
void encode(U value, std::uint8_t* bytes) {
  for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class U>
U decode(const std::uint8_t* bytes) {
  U value = 0;
  // Each byte is widened to U before the shift; shifting a plain int by 24 could run into its sign
  // bit. Bytes 34 12 give 0x0034, then 0x1234.
  for (std::size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>(value | (U(bytes[i]) << (8 * i)));
  return value;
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

// Signed values travel as their unsigned pattern, so -1 is stored as FF FF FF FF and converted
// back on reading.
RWvostream& RWvostream::operator<<(std::int32_t value) {
  return *this << static_cast<std::uint32_t>(value);
}

RWvostream& RWvostream::operator<<(std::uint32_t value) {
  std::uint8_t bytes[4];
  encode(value, bytes);
  putBytes(bytes, sizeof bytes);
  return *this;
}

RWvostream& RWvostream::operator<<(std::int16_t value) {
  return *this << static_cast<std::uint16_t>(value);
}

RWvostream& RWvostream::operator<<(std::uint16_t value) {
  std::uint8_t bytes[2];
  encode(value, bytes);
  putBytes(bytes, sizeof bytes);
  return *this;
}

RWvostream& RWvostream::operator<<(const RWCString& text) {
  // The reader refuses lengths above the same limit. Testing before the first byte goes out keeps
  // a refused text from leaving a lone length in the stream.
  if (text.length() > RWvistream::kMaxStringLength)
    throw RWStreamError("string too long to store");
  *this << static_cast<std::uint32_t>(text.length());
  putBytes(text.data(), text.length());
  return *this;
}

void RWvostream::savePointer(const RWCollectable* object) {
  if (object == nullptr) {
    putBytes(&kNullTag, 1);
    return;
  }
  // An object already numbered costs five bytes, the tag and its 32-bit index, and this also ends
  // cycles.
  const std::uint32_t seen = written_.find(object);
  if (seen != RWIdentityTable::kAbsent) {
    putBytes(&kBackReferenceTag, 1);
    *this << seen;
    return;
  }
  writeObject(kNewObjectTag, *object);
}

// Skips the lookup in written_: the reader fills an existing object and so needs the full fields,
// even if this address was written before.
void RWvostream::saveInPlace(const RWCollectable& object) { writeObject(kInPlaceTag, object); }

void RWvostream::writeObject(std::uint8_t tag, const RWCollectable& object) {
  RWClassID id = object.isA();
  // Checked before an index is taken or a byte is written, so a refusal here leaves the numbering
  // unchanged.
  if (!isStorable(id)) throw RWStreamError("cannot store an object of unregistered " + describe(id));
  // The index is taken before the fields, so references back to this object
  // from inside its own fields (an item's folder holding the item) resolve.
  written_.insert(&object, nextIndex_++);
  putBytes(&tag, 1);
  *this << static_cast<std::uint16_t>(id);
  object.saveGuts(*this);
}

bool RWvostream::isStorable(RWClassID id) {
  const std::uint64_t generation = rwFactoryGeneration();
  // The empty test covers the first call, when the factory's generation may equal the initial 0. A
  // changed generation drops all remembered answers.
  if (generation != storableGeneration_ || storable_.empty()) {
    storable_.assign((std::size_t{1} << 16) / 64, 0);
    storableGeneration_ = generation;
  }
  // The 1024 words hold one bit for each 16-bit identifier: 130 is bit 2 of word 2. Only positive
  // answers are kept, so an unregistered class is looked up again each time.
  std::uint64_t& word = storable_[id / 64];
  const std::uint64_t bit = std::uint64_t{1} << (id % 64);
  if ((word & bit) != 0) return true;
  if (!rwIsRegistered(id)) return false;
  word |= bit;
  return true;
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
  explicit NestingGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxNesting) {
      // A constructor that throws gets no destructor call, so the increment is undone here. Level
      // 256 is accepted and level 257 throws.
      --depth_;
      throw RWCorruptStreamError("objects nested too deeply");
    }
  }
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& depth_;
};

RWvistream::~RWvistream() = default;

RWvistream& RWvistream::operator>>(std::int32_t& value) {
  std::uint32_t raw;
  *this >> raw;
  value = static_cast<std::int32_t>(raw);
  return *this;
}

RWvistream& RWvistream::operator>>(std::uint32_t& value) {
  std::uint8_t bytes[4];
  getBytes(bytes, sizeof bytes);
  // Reached only if getBytes did not throw, so a failed read leaves the caller's value unchanged.
  value = decode<std::uint32_t>(bytes);
  return *this;
}

RWvistream& RWvistream::operator>>(std::int16_t& value) {
  std::uint16_t raw;
  *this >> raw;
  value = static_cast<std::int16_t>(raw);
  return *this;
}

RWvistream& RWvistream::operator>>(std::uint16_t& value) {
  std::uint8_t bytes[2];
  getBytes(bytes, sizeof bytes);
  value = decode<std::uint16_t>(bytes);
  return *this;
}

RWvistream& RWvistream::operator>>(RWCString& text) {
  std::uint32_t length;
  *this >> length;
  if (length > kMaxStringLength) throw RWCorruptStreamError("string length out of range");
  // Read in bounded chunks so that a forged length in a short file fails on
  // the missing bytes instead of allocating the whole length first.
  std::string result;
  char chunk[4096];
  while (result.size() < length) {
    // A length of 10000 is read as 4096, 4096 and 1808 bytes. The caller's text is assigned only
    // after the last part has arrived.
    std::size_t part = std::min<std::size_t>(sizeof chunk, length - result.size());
    getBytes(chunk, part);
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

RWCollectable* RWvistream::restorePointer(bool& created) {
  created = false;
  checkUsable();
  try {
    return readPointer(created);
  } catch (...) {
    // Catches everything, including errors thrown by an object's restoreGuts, and each enclosing
    // read does the same as the exception passes through.
    failed_ = true;
    throw;
  }
}

RWCollectable* RWvistream::readPointer(bool& created) {
  NestingGuard nesting(depth_);
  std::uint8_t tag;
  getBytes(&tag, 1);
  switch (tag) {
    case kNullTag:
      return nullptr;
    case kBackReferenceTag: {
      std::uint32_t index;
      *this >> index;
      // An object still being read is already in read_, so its own fields may refer back to it.
      if (index >= read_.size()) throw RWCorruptStreamError("back reference to an object not yet read");
      // The slot is null if the object was forgotten, and the reference then reads as null.
      return read_[index];
    }
    case kNewObjectTag: {
      std::uint16_t id;
      *this >> id;
      RWCollectable* object = readNewObject(id);
      // Asked only after the fields are read, because a manager may adopt the object during its
      // restoreGuts.
      created = !isAdopted(object);
      return object;
    }
    default:
      throw RWCorruptStreamError("bad object tag " + std::to_string(tag));
  }
}

RWCollectable* RWvistream::readNewObject(RWClassID id) {
  if (read_.size() >= kMaxObjects) throw RWCorruptStreamError("too many objects");
  std::unique_ptr<RWCollectable> object(rwCreateFromFactory(id));
  if (object == nullptr) throw RWUnknownClassError(id);
  const auto index = static_cast<std::uint32_t>(read_.size());
  read_.push_back(object.get());
  // Linked in front of the children of the object whose read creates it.
  firstChild_.push_back(0);
  nextSibling_.push_back(0);
  // Links are index + 1, newest first. If object 4 creates 5 and then 6, firstChild_[4] goes from
  // 6 to 7 and nextSibling_[6] is 6, so the walk visits 6, then 5.
  if (!reading_.empty()) {
    nextSibling_[index] = firstChild_[reading_.back()];
    firstChild_[reading_.back()] = index + 1;
  }
  // Overwrites an older entry, since a new object can get the address of one destroyed earlier.
  if (isPlainCollection(*object)) plainIndex_.insert_or_assign(object.get(), index);
  reading_.push_back(index);
  // On failure the object is destroyed here; its slot is left dangling,
  // which is safe only because the failure also closes the stream.
  try {
    object->restoreGuts(*this);
  } catch (...) {
    reading_.pop_back();
    if (isAdopted(object.get())) object.release();  // its manager destroys it
    throw;
  }
  reading_.pop_back();
  return object.release();
}

std::vector<RWCollectable*> RWvistream::createdWith(const std::vector<RWCollectable*>& objects) const {
  std::unordered_set<RWCollectable*> seen;
  std::vector<RWCollectable*> closure;
  // Reversed because the work list is popped from the back, so the objects are visited in the
  // caller's order.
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
    for (std::uint32_t child = firstChild_[found->second]; child != 0; child = nextSibling_[child - 1]) {
      RWCollectable* member = read_[child - 1];
      // A null slot was forgotten and an adopted object belongs to its manager, so neither is part
      // of the result.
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
  // The list must also be complete before the first forget, which clears the read_ slots that
  // createdWith follows to find members.
  for (RWCollectable* held : createdWith({object})) {
    discardedIndex_.insert(held);
    discarded_.emplace_back(held);
    forget(held);
  }
  return object;
}

void RWvistream::forget(const RWCollectable* object) {
  if (object == nullptr) return;
  // Slots are cleared, not removed, so the indexes of other objects still match the written
  // numbers.
  for (RWCollectable*& slot : read_)
    if (slot == object) slot = nullptr;
}

void RWvistream::restoreInPlace(RWCollectable& object) {
  checkUsable();
  try {
    NestingGuard nesting(depth_);
    std::uint8_t tag;
    getBytes(&tag, 1);
    if (tag != kInPlaceTag)
      throw RWCorruptStreamError("expected an embedded object, found tag " + std::to_string(tag));
    std::uint16_t id;
    *this >> id;
    if (id != object.isA()) throw RWWrongClassError(id, describe(object.isA()).c_str());
    if (read_.size() >= kMaxObjects) throw RWCorruptStreamError("too many objects");
    // Takes a number as the writer did, but is not pushed on reading_: objects created by its
    // fields are linked to the enclosing object read by pointer, if there is one.
    read_.push_back(&object);
    firstChild_.push_back(0);
    nextSibling_.push_back(0);
    object.restoreGuts(*this);
  } catch (...) {
    failed_ = true;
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

// Values are a few bytes each: straight to the stream buffer, without the
// formatted stream's sentry around every one, with the same state on failure.
// Up to a value's size the bytes go one by one through the buffer's inline
// path; longer runs (texts) in one call.
constexpr std::size_t kByteByByte = 4;

void RWpostream::putBytes(const void* bytes, std::size_t count) {
  const auto wanted = static_cast<std::streamsize>(count);
  // Once the stream is not good, later writes are dropped here; callers learn of it through
  // good().
  std::streambuf* buffer = bytes_.good() ? bytes_.rdbuf() : nullptr;
  if (buffer == nullptr) {
    bytes_.setstate(std::ios::badbit);
    return;
  }
  const char* from = static_cast<const char*>(bytes);
  if (count <= kByteByByte) {
    for (std::size_t i = 0; i < count; ++i)
      if (std::char_traits<char>::eq_int_type(buffer->sputc(from[i]), std::char_traits<char>::eof())) {
        bytes_.setstate(std::ios::badbit);
        return;
      }
    return;
  }
  if (buffer->sputn(from, wanted) != wanted) bytes_.setstate(std::ios::badbit);
}

void RWpistream::getBytes(void* bytes, std::size_t count) {
  const auto wanted = static_cast<std::streamsize>(count);
  std::streambuf* buffer = bytes_.good() ? bytes_.rdbuf() : nullptr;
  bool whole = buffer != nullptr;
  if (whole && count <= kByteByByte) {
    auto* to = static_cast<char*>(bytes);
    for (std::size_t i = 0; i < count && whole; ++i) {
      // Kept as the wider integer type so that a byte FF stays distinct from end of file.
      const auto got = buffer->sbumpc();
      whole = !std::char_traits<char>::eq_int_type(got, std::char_traits<char>::eof());
      to[i] = std::char_traits<char>::to_char_type(got);
    }
  } else if (whole) {
    whole = buffer->sgetn(static_cast<char*>(bytes), wanted) == wanted;
  }
  // Some bytes may already have been stored in the caller's buffer, so its contents count only on
  // a normal return.
  if (!whole) {
    bytes_.setstate(std::ios::eofbit | std::ios::failbit);
    throw RWTruncatedStreamError("stream ends early");
  }
}
