// Virtual object streams and their portable forms over byte streams.
//
// Values are written in a fixed little-endian binary encoding (docs/stream_format.md):
// 16- and 32-bit integers, length-prefixed byte strings, and persistent objects
// through pointers or in place. Within one stream, identity is preserved: an
// object reached a second time is written as a back reference to its first
// occurrence and read back as the very same object.
//
// Readers meet hostile bytes. Every read is bounded by what is actually in the
// stream (no allocation is sized from a stored count), nesting is limited, and
// every failure throws an RWStreamError subclass naming what went wrong.
//
// Ownership while reading: an object created by a pointer read belongs to the
// caller once the read returns. If the object's own restoreGuts throws, the
// stream destroys it before passing the error on; owners must therefore adopt
// each sub-object as soon as it is read, so that destroying an owner during
// unwinding frees everything read so far. Collections do this for their
// members: a collection whose read fails destroys the members it created and
// drops them again. Once an object read has failed, the objects the stream
// has handed out may be gone, so every later object read on that stream
// throws instead of resolving a back reference to freed memory.
//
// Hostile bytes can also put a back reference where an owned object belongs,
// which would make two owners destroy one object. Owners therefore read what
// they own with restoreOwned (one object) or RWCollection::restoreOwnedFrom
// (a collection held by value), which accept only objects new in the stream.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/rw_collectable.h"
#include "platform/rw_cstring.h"
#include "platform/rw_factory.h"
#include "platform/rw_identity_table.h"

class RWCollectableString;

// Base of every read or write failure of an object stream.
class RWStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The stream ended inside a value.
class RWTruncatedStreamError : public RWStreamError {
 public:
  using RWStreamError::RWStreamError;
};
// The bytes cannot be a stream this code wrote (bad tag, length, back reference, nesting).
class RWCorruptStreamError : public RWStreamError {
 public:
  using RWStreamError::RWStreamError;
};
// A stored class identifier that is not registered in the factory.
class RWUnknownClassError : public RWStreamError {
 public:
  explicit RWUnknownClassError(RWClassID id);
  RWClassID classId() const { return id_; }

 private:
  RWClassID id_;
};
// An object of another class than the one the reader expects at that place.
class RWWrongClassError : public RWStreamError {
 public:
  RWWrongClassError(RWClassID found, const char* expected);
  RWClassID foundId() const { return found_; }

 private:
  RWClassID found_;
};

// Objects a reader or writer may need besides the bytes (a manager whose
// shared instances replace what was read, say), found by their type.
// A stream holds a handful, and readers ask for one per object read: a
// short list compared by type beats hashing the type's name.
class RWStreamServices {
 public:
  template <class T>
  void set(T* service) {
    for (Entry& entry : services_)
      if (*entry.type == typeid(T)) {
        entry.service = service;
        return;
      }
    services_.push_back(Entry{&typeid(T), service});
  }
  template <class T>
  T* get() const {
    // A type has one type_info within a binary: addresses settle it without
    // comparing the names of the other entries' types.
    for (const Entry& entry : services_)
      if (entry.type == &typeid(T)) return static_cast<T*>(entry.service);
    for (const Entry& entry : services_)
      if (*entry.type == typeid(T)) return static_cast<T*>(entry.service);
    return nullptr;
  }

 private:
  struct Entry {
    const std::type_info* type;
    void* service;
  };
  std::vector<Entry> services_;
};

// Little-endian encoding of the stream's integers.
namespace rw_bytes {
template <class U>
inline void encode(U value, std::uint8_t* bytes) {
  for (std::size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
template <class U>
inline U decode(const std::uint8_t* bytes) {
  // One load where the host is little-endian: compilers do not always merge
  // the byte loads below, and every value read comes through here.
  if constexpr (std::endian::native == std::endian::little) {
    U value;
    std::memcpy(&value, bytes, sizeof(U));
    return value;
  }
  U value = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) value = static_cast<U>(value | (U(bytes[i]) << (8 * i)));
  return value;
}
}  // namespace rw_bytes

// Tags in front of every object reference; see docs/stream_format.md.
namespace rw_tags {
inline constexpr std::uint8_t kNull = 0;
inline constexpr std::uint8_t kNewObject = 1;
inline constexpr std::uint8_t kBackReference = 2;
inline constexpr std::uint8_t kInPlace = 3;
}  // namespace rw_tags

// What an output stream's tables held, for each class: the objects it
// entered in the class's identity table, and the most that waited outside.
struct RWStreamExtent {
  struct Class {
    RWClassID id;
    std::size_t entered;
    std::size_t waiting;
  };
  std::vector<Class> classes;
};

// Values are gathered in a buffer of the stream's own while an object is
// being written, and handed on to the underlying bytes when the outermost
// write returns (or throws) and when the buffer fills. After every call that
// returns, all that was written has reached the underlying bytes, as if each
// value went straight through.
class RWvostream {
 public:
  RWvostream() = default;
  RWvostream(const RWvostream&) = delete;
  RWvostream& operator=(const RWvostream&) = delete;
  virtual ~RWvostream();

  RWvostream& operator<<(std::int32_t value) { return *this << static_cast<std::uint32_t>(value); }
  RWvostream& operator<<(std::uint32_t value) {
    putValue(value);
    return *this;
  }
  RWvostream& operator<<(std::int16_t value) { return *this << static_cast<std::uint16_t>(value); }
  RWvostream& operator<<(std::uint16_t value) {
    putValue(value);
    return *this;
  }
  RWvostream& operator<<(const RWCString& text);
  RWvostream& operator<<(const char* text) { return *this << RWCString(text); }
  // Booleans and bytes are widened by the caller to 32-bit integers.
  RWvostream& operator<<(bool) = delete;
  RWvostream& operator<<(char) = delete;

  // A reference to an object (null allowed). Throws RWStreamError when the
  // object's class is not registered, since no reader could recreate it.
  void savePointer(const RWCollectable* object);
  // An object owned by value by the writer.
  void saveInPlace(const RWCollectable& object);

  // False once a write to the underlying bytes has failed.
  bool good() {
    flush();
    return bytesGood();
  }
  // Hands what is buffered to the underlying bytes.
  void flush() {
    if (used_ != 0) flushBuffer();
  }

  // Every object enters the identity table, also those of neverShared
  // classes: for checking that a writer meets the rule (the bytes must not
  // change).
  void setTrackEveryObject(bool track) { trackEvery_ = track; }

  // What a stream's tables held, for the next stream that writes much the
  // same data (a file saved once more): given to its reserve, its tables
  // need not grow as it writes (each growth copies them into fresh memory).
  RWStreamExtent extent() const;
  void reserve(const RWStreamExtent& extent);

  RWStreamServices& services() { return services_; }

 protected:
  // Writes `count` bytes to the underlying bytes; a failure shows in bytesGood.
  virtual void putBytes(const void* bytes, std::size_t count) = 0;
  virtual bool bytesGood() const = 0;
  // A subclass's destructor flushes: this one can no longer reach putBytes.

 private:
  static constexpr std::size_t kBufferSize = 8192;
  class WriteGuard;

  template <class U>
  void putValue(U value) {
    std::size_t at = used_;
    if (kBufferSize - at < sizeof(U)) {
      flushBuffer();
      at = 0;
    }
    // A local position, and one store of the value where the host is
    // little-endian: byte stores through the buffer would make the compiler
    // reload the position after each one.
    if constexpr (std::endian::native == std::endian::little)
      std::memcpy(buffer_ + at, &value, sizeof(U));
    else
      rw_bytes::encode(value, buffer_ + at);
    used_ = at + sizeof(U);
    if (writing_ == 0) flushBuffer();
  }
  void putTag(std::uint8_t tag) {
    if (used_ == kBufferSize) flushBuffer();
    buffer_[used_++] = tag;
  }
  // A tag and a class identifier, the head of every object written.
  void putHead(std::uint8_t tag, RWClassID id) {
    std::size_t at = used_;
    if (kBufferSize - at < 3) {
      flushBuffer();
      at = 0;
    }
    buffer_[at] = tag;
    buffer_[at + 1] = static_cast<std::uint8_t>(id);
    buffer_[at + 2] = static_cast<std::uint8_t>(id >> 8);
    used_ = at + 3;
  }
  void flushBuffer();
  void writeObject(std::uint8_t tag, const RWCollectable& object, RWClassID id);

  // What the stream knows of each class identifier: whether the class is
  // registered (kStorable) and neverShared, as the factory said while its
  // generation stays (checked as each outermost write begins, not for each
  // object), and where its objects written so far are kept.
  static constexpr std::uint8_t kStorable = 1;
  static constexpr std::uint8_t kUnshared = 2;
  struct ClassState {
    std::uint8_t facts;
    std::uint8_t record;  // 1 + its place in records_; 0 before its first object
  };
  // Makes the class states hold for the factory as it is now.
  void checkClasses();
  // The class's state, with kStorable learnt from the factory when unknown
  // (still clear for a class that is not registered).
  ClassState& classState(RWClassID id) {
    std::unique_ptr<ClassState[]>& page = classPages_[id >> kClassPageBits];
    if (page == nullptr) page = std::make_unique<ClassState[]>(kClassPageSize);
    ClassState& state = page[id & (kClassPageSize - 1)];
    if ((state.facts & kStorable) == 0) learnClass(state, id);
    return state;
  }
  void learnClass(ClassState& state, RWClassID id);
  bool isUnshared(const ClassState& state) const { return (state.facts & kUnshared) != 0 && !trackEvery_; }

  // The objects written of one class. Each class has an identity table of
  // its own (an object's class never changes, so its address can only be
  // met again there): a back reference searches only the objects of its
  // class, mostly a few thousand whose slots stay in the cache.
  //
  // Objects written in place are mostly never pointed at (an item's name,
  // a cell's width). They wait in a list, in order, and enter the table
  // only when a pointer to an object of their class is not found in it:
  // then they all enter (first address first, as ever) before it is looked
  // for again. A pointer to an object written earlier by pointer is found
  // without them, so most never enter at all.
  struct Waiting {
    const RWCollectable* object;
    std::uint32_t index;
  };
  struct ClassRecord {
    RWClassID id = 0;
    RWIdentityTable table;
    std::vector<Waiting> waiting;
    std::size_t mostWaiting = 0;
  };
  ClassRecord& recordOf(ClassState& state, RWClassID id) {
    if (state.record == 0) addRecord(state, id);
    return records_[state.record - 1];
  }
  void addRecord(ClassState& state, RWClassID id);
  // Past this many classes in one stream, the last record is shared.
  static constexpr std::size_t kMaxRecords = 255;
  // Enters the objects of `record` that wait outside its table.
  static void enterWaiting(ClassRecord& record);

  std::vector<ClassRecord> records_;
  // Per class identifier, in pages made as their first class is written:
  // a stream meets a few dozen classes, so most streams make two or three
  // small pages instead of a state for every identifier there could be.
  static constexpr unsigned kClassPageBits = 8;
  static constexpr std::size_t kClassPageSize = std::size_t{1} << kClassPageBits;
  std::array<std::unique_ptr<ClassState[]>, (std::size_t{1} << 16) / kClassPageSize> classPages_;
  std::uint64_t classesGeneration_ = 0;
  // Indexes are counted apart from the table: an object owned by value whose
  // address was already written as a pointer takes a new index on the reading
  // side, and the numbering must stay in step with it, as must every object
  // of a neverShared class, which never enters the table.
  std::uint32_t nextIndex_ = 0;
  int writing_ = 0;  // objects being written, outermost first
  bool trackEvery_ = false;
  std::size_t used_ = 0;
  std::uint8_t buffer_[kBufferSize];
  RWStreamServices services_;
};

class RWvistream {
 public:
  // Deepest nesting of objects inside objects that a stream may hold.
  static constexpr int kMaxNesting = 256;
  // Longest string a stream may hold.
  static constexpr std::uint32_t kMaxStringLength = 16u << 20;
  // Most objects one stream may hold.
  static constexpr std::size_t kMaxObjects = 1u << 22;

  RWvistream() = default;
  RWvistream(const RWvistream&) = delete;
  RWvistream& operator=(const RWvistream&) = delete;
  virtual ~RWvistream();

  RWvistream& operator>>(std::int32_t& value) {
    value = static_cast<std::int32_t>(takeValue<std::uint32_t>());
    return *this;
  }
  RWvistream& operator>>(std::uint32_t& value) {
    value = takeValue<std::uint32_t>();
    return *this;
  }
  RWvistream& operator>>(std::int16_t& value) {
    value = static_cast<std::int16_t>(takeValue<std::uint16_t>());
    return *this;
  }
  RWvistream& operator>>(std::uint16_t& value) {
    value = takeValue<std::uint16_t>();
    return *this;
  }
  RWvistream& operator>>(RWCString& text);

  // Reads a reference: null, a back reference to an object read before, or a
  // new object (which the caller then owns). Throws RWStreamError subclasses.
  RWCollectable* restorePointer();
  // As above; `created` tells whether the object was new in the stream (and
  // is therefore the caller's to own) rather than null or a back reference.
  RWCollectable* restorePointer(bool& created) {
    created = false;
    // Inside an object read, a null or a back reference whose bytes the
    // window holds is settled here: what the full path would do for it
    // comes down to these checks (the nesting given back at once, no
    // outermost read to begin or end).
    if (mayTakeShortPath() && end_ - next_ >= 5) {
      const std::uint8_t tag = *next_;
      if (tag == rw_tags::kBackReference) {
        const auto index = rw_bytes::decode<std::uint32_t>(next_ + 1);
        if (index < read_.size()) {
          next_ += 5;
          return read_[index];
        }
      } else if (tag == rw_tags::kNull) {
        ++next_;
        return nullptr;
      }
    }
    return readReference(created);
  }
  // Like restorePointer, but the object must be a T; a new object of another
  // class is destroyed before RWWrongClassError is thrown.
  template <class T>
  T* restoreTyped();
  template <class T>
  T* restoreTyped(bool& created);
  // Reads a reference to an object the caller is to own: null, or a new
  // object of class T. A back reference is refused (RWCorruptStreamError),
  // since an object is owned by one owner and two would destroy it twice;
  // writers must therefore write an owned object first through its owner.
  template <class T>
  std::unique_ptr<T> restoreOwned();
  // The counterpart for a reference to an object its owner wrote earlier in
  // the stream (a part's instrument, a sound's part): null or a back
  // reference to a T. A new object here would belong to nobody; it is
  // destroyed and RWCorruptStreamError(`whatIfNew`) thrown.
  template <class T>
  T* restoreReference(const char* whatIfNew);
  // Records that a manager took over `object` while it was being read (a
  // legacy stroke entering the strokes manager, say). From then on the
  // object counts as not created by this read, so no reader that fails
  // destroys it: its manager does.
  void markAdopted(const RWCollectable* object) { adopted_.insert(object); }
  bool isAdopted(const RWCollectable* object) const { return !adopted_.empty() && adopted_.count(object) != 0; }

  // Reads an object written in place whose value the reader throws away.
  // The stream keeps it alive until the stream itself ends, because a later
  // reference in the same stream may point back at it.
  template <class T>
  T& restoreDiscarded() {
    static_assert(std::is_base_of_v<RWCollectable, T> && alignof(T) <= alignof(std::max_align_t));
    // Every sequence read throws one away (its stored wrap point), so these
    // values are placed side by side in blocks of the stream's own rather
    // than allocated one by one.
    T* object = std::construct_at(static_cast<T*>(discardedSpace(sizeof(T))));
    try {
      discarded_.push_back(Discarded{object, false});
    } catch (...) {
      std::destroy_at(object);
      throw;
    }
    restoreInPlace(*object);
    return *object;
  }
  // Reads a reference whose object the reader only notes, as a marker (the
  // legacy stroke of an old cell). An object new in the stream that no
  // manager adopted while it was read is kept by the stream, with what was
  // read with it, until the stream ends; later back references to it read as
  // null. The result is only to be compared with null.
  RWCollectable* restoreHeld();
  // Whether `object` is one the stream keeps only until it ends: a reader
  // whose result outlives the stream must not keep a reference to it.
  bool isDiscarded(const RWCollectable* object) const {
    if (discarded_.empty()) return false;
    // Asked seldom, and only by a few readers: the table is brought up to
    // date when asked, not at every value thrown away.
    while (discardedIndexed_ < discarded_.size())
      discardedIndex_.insert(discarded_[discardedIndexed_++].object, 0);
    return discardedIndex_.find(object) != RWIdentityTable::kAbsent;
  }
  // For a reader about to destroy `object`, which it read and throws away
  // while the stream goes on: later back references to it read as null
  // instead of reaching freed memory.
  void forget(const RWCollectable* object);
  // Destroys objects created by this read that their reader will not keep
  // (a collection whose read failed, an object of the wrong class). A plain
  // library collection (RWOrdered, RWSet, RWBag, RWHashDictionary) owns none
  // of its members, so the members new in the stream that it was read with
  // are destroyed along with it, and theirs in turn; nothing else is. Every
  // object is destroyed once. For a read that has failed: the stream is
  // closed to further object reads, so no back reference reaches them.
  void destroyCreated(const std::vector<RWCollectable*>& objects);
  // `objects` (new in the stream) and, for the plain collections among
  // them, the members new in the stream they were read with, and theirs in
  // turn: what a holder of `objects` owns. Each object once.
  std::vector<RWCollectable*> createdWith(const std::vector<RWCollectable*>& objects) const;
  void destroyCreated(RWCollectable* object) { destroyCreated(std::vector<RWCollectable*>{object}); }
  // Reads an object written by saveInPlace into `object`.
  void restoreInPlace(RWCollectable& object);
  // As restoreInPlace, for a field held by value whose class is exactly T
  // (never an object reached through a reference to a base): its class and
  // reader are known here, so neither is asked of the object. Cells and
  // sequences read their widths and lengths so, some 100,000 a base load.
  template <class T>
  void restoreMember(T& object) {
    static_assert(std::is_base_of_v<RWCollectable, T>);
    // The usual case, head in the window and room in the table, without a
    // call; anything else goes the full way, from the same bytes.
    if (read_.hasRoom() && takeInPlaceHead(T::kClassId)) {
      ++depth_;
      read_.push(&object);
    } else {
      beginMember(T::kClassId, object);
    }
    try {
      object.T::restoreGuts(*this);
    } catch (...) {
      failed_ = true;
      endMember();
      throw;
    }
    endMember();
  }
  // As restoreInPlace, for a collection whose holder owns its members: every
  // member must be new in the stream (a back reference would give it a second
  // owner, and the holder would destroy it twice); RWCorruptStreamError
  // otherwise. See RWCollection::restoreOwnedFrom.
  void restoreInPlaceOwningMembers(RWCollectable& collection);
  // True while `collection` is being read by restoreInPlaceOwningMembers.
  bool membersOwned(const RWCollectable* collection) const { return collection == owningCollection_; }

  // The version tag of the file being read; readers branch on it.
  void setVersion(const RWCString& tag) { version_ = tag; }
  const RWCString& version() const { return version_; }
  // True when the file's tag sorts at or after `tag` (bytewise, so "VN3000"
  // lies between "VN300" and "VN304").
  // Asked once a cell on a load, so the tag is compared in place, byte by
  // byte as unsigned values (the order of std::string_view::compare),
  // without a call for its length and another for the comparison.
  bool readsAtLeast(const char* tag) const {
    const char* version = version_.data();
    const std::size_t length = version_.length();
    for (std::size_t i = 0;; ++i) {
      if (tag[i] == '\0') return true;  // the tag is a prefix of the version
      if (i == length) return false;    // the version is a proper prefix of the tag
      if (version[i] != tag[i])
        return static_cast<unsigned char>(version[i]) > static_cast<unsigned char>(tag[i]);
    }
  }

  RWStreamServices& services() { return services_; }

 protected:
  // The bytes a subclass has read ahead and not yet handed out: values are
  // taken from here while it holds enough of them.
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  // Fills exactly `count` bytes or throws RWTruncatedStreamError. Called
  // with the window empty (what it held went first).
  virtual void getBytes(void* bytes, std::size_t count) = 0;
  // A subclass may read ahead of what is asked only inside an object read,
  // and is told when the outermost one ends (returns or throws), so that it
  // can give back what it read ahead: between object reads, the underlying
  // bytes stand just after what was read.
  bool readingObject() const { return depth_ > 0; }
  virtual void endObjectReads() {}

 private:
  class NestingGuard;
  template <class U>
  U takeValue() {
    if (static_cast<std::size_t>(end_ - next_) >= sizeof(U)) {
      U value = rw_bytes::decode<U>(next_);
      next_ += sizeof(U);
      return value;
    }
    std::uint8_t bytes[sizeof(U)];
    takeBytes(bytes, sizeof(U));
    return rw_bytes::decode<U>(bytes);
  }
  void takeBytes(void* bytes, std::size_t count);
  // Whether a read may skip what only the outermost read, a stream that
  // failed or the nesting limit needs: inside an object read, on a stream
  // that has not failed, with a level of nesting to spare.
  bool mayTakeShortPath() const {
    static_assert(kMaxNesting > 1);
    return !failed_ && static_cast<unsigned>(depth_ - 1) < static_cast<unsigned>(kMaxNesting - 1);
  }
  // Inside an object read, with the head of an in-place object of class
  // `id` whole in the window: takes it, for a short path; else takes
  // nothing, and the full way reads the same bytes.
  bool takeInPlaceHead(RWClassID id) {
    if (!mayTakeShortPath() || end_ - next_ < 3 || next_[0] != rw_tags::kInPlace ||
        rw_bytes::decode<std::uint16_t>(next_ + 1) != id)
      return false;
    next_ += 3;
    return true;
  }
  // restorePointer past its short path.
  RWCollectable* readReference(bool& created);
  RWCollectable* createObject(RWClassID id, bool& plain);
  RWCollectable* readPointer(bool& created);
  RWCollectable* readNewObject(RWClassID id);
  void restoreInPlaceFully(RWCollectable& object);
  void checkUsable() const;
  // What restoreInPlace does before and after the object's reader, for
  // restoreMember: the checks and the head, then the nesting given back.
  void beginMember(RWClassID id, RWCollectable& object);
  void endMember() noexcept {
    if (--depth_ != 0) return;
    try {
      endObjectReads();
    } catch (...) {
    }
  }

  // Space for a value thrown away, in the stream's blocks.
  void* discardedSpace(std::size_t size);

  // The objects read, by index (what a back reference names). A base load
  // reads some 300,000, every in-place member among them: the table grows a
  // chunk at a time, so that nothing it holds is ever copied and no page is
  // touched twice (a doubling array's copies into fresh mappings and their
  // page faults were 5 to 6% of a load). An entry is found by shift and
  // mask through a fixed array of chunk pointers: one load more than a flat
  // array, from a line that stays in the cache.
  class ReadTable {
   public:
    static constexpr unsigned kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = std::uint32_t{1} << kChunkBits;
    static_assert(kMaxObjects % kChunkSize == 0);

    ReadTable() = default;
    ReadTable(const ReadTable&) = delete;
    ReadTable& operator=(const ReadTable&) = delete;
    ~ReadTable();

    std::uint32_t size() const { return size_; }
    RWCollectable*& operator[](std::uint32_t index) {
      return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    RWCollectable* operator[](std::uint32_t index) const {
      return chunks_[index >> kChunkBits][index & (kChunkSize - 1)];
    }
    // Makes room for one more entry, or throws RWCorruptStreamError when the
    // stream already holds kMaxObjects (a chunk fills only at a multiple
    // of its size, so the limit is checked only then).
    void makeRoom() {
      if (next_ == end_) addChunk();
    }
    bool hasRoom() const { return next_ != end_; }
    // Enters `object` after makeRoom; its index.
    std::uint32_t push(RWCollectable* object) {
      *next_++ = object;
      return size_++;
    }
    // Each entry in turn.
    template <class F>
    void forEach(F&& visit) {
      for (std::uint32_t chunk = 0; chunk < chunkCount_; ++chunk) {
        const std::uint32_t used = std::min(kChunkSize, size_ - chunk * kChunkSize);
        for (std::uint32_t at = 0; at < used; ++at) visit(chunks_[chunk][at]);
      }
    }

   private:
    void addChunk();

    RWCollectable** next_ = nullptr;  // the next free entry of the last chunk
    RWCollectable** end_ = nullptr;   // the end of the last chunk
    std::uint32_t size_ = 0;
    std::uint32_t chunkCount_ = 0;
    RWCollectable** chunks_[kMaxObjects / kChunkSize];  // the first chunkCount_ are set
  };
  ReadTable read_;
  // Which read created which object, kept only for the plain collections
  // new in the stream (createdWith follows no other object's): for each, the
  // indexes in read_ of the objects its read created, in order.
  std::vector<std::vector<std::uint32_t>> plainChildren_;
  // Which entry of plainChildren_ each plain collection new in the stream has.
  std::unordered_map<const RWCollectable*, std::uint32_t> plainIndex_;
  // For the innermost object by pointer being read: its entry of
  // plainChildren_, or kNotPlain.
  static constexpr std::uint32_t kNotPlain = UINT32_MAX;
  // Kept as each object by pointer is read, and given back as it ends.
  std::uint32_t readingPlain_ = kNotPlain;
  // Values thrown away and objects held, destroyed in this order when the
  // stream ends; those of restoreDiscarded live in discardedBlocks_, the
  // others (restoreHeld) were allocated on their own.
  struct Discarded {
    RWCollectable* object;
    bool allocated;
  };
  std::vector<Discarded> discarded_;
  std::vector<std::unique_ptr<std::max_align_t[]>> discardedBlocks_;
  std::size_t discardedBlockUsed_ = 0;  // elements of the last block in use
  // The objects of discarded_, the first discardedIndexed_ of them.
  mutable RWIdentityTable discardedIndex_;
  mutable std::size_t discardedIndexed_ = 0;
  std::unordered_set<const RWCollectable*> adopted_;
  // Creation functions by class, remembered while the factory is unchanged
  // (checkCreators, as each outermost object read begins).
  void checkCreators();
  // With the class of the object it made last and whether that class is a
  // plain collection: a creator makes one class, so the class settles that
  // for the next object without asking the object (a virtual call).
  struct Creator {
    RWClassID id = 0;
    RWUserCreator create = nullptr;
    const std::type_info* made = nullptr;
    bool plain = false;
  };
  Creator creators_[64];
  std::uint64_t creatorsGeneration_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  const RWCollectable* owningCollection_ = nullptr;
  RWCString version_ = "VN309";
  RWStreamServices services_;
};

template <class T>
T* RWvistream::restoreTyped(bool& created) {
  RWCollectable* object = restorePointer(created);
  if (object == nullptr) return nullptr;
  // Most objects are of exactly the class expected: comparing the addresses
  // of their type_info settles those without a search of the class tree.
  const std::type_info& type = typeid(*object);
  if constexpr (!std::is_abstract_v<T>)
    if (&type == &typeid(T)) return static_cast<T*>(object);
  // A T read as a class derived from it (an item read as a cycle): the
  // classes found to be Ts before need no search of the class tree. A
  // class enters only after dynamic_cast found it one, so a hit is a T.
  static std::atomic<const std::type_info*> knownTs[4];
  static std::atomic<unsigned> nextKnown{0};
  for (const auto& known : knownTs)
    if (known.load(std::memory_order_relaxed) == &type) return static_cast<T*>(object);
  if (T* typed = dynamic_cast<T*>(object)) {
    knownTs[nextKnown.fetch_add(1, std::memory_order_relaxed) % std::size(knownTs)].store(
        &type, std::memory_order_relaxed);
    return typed;
  }
  RWClassID found = object->isA();
  failed_ = true;
  if (created) destroyCreated(object);  // created here, owned by nobody yet
  created = false;
  throw RWWrongClassError(found, typeid(T).name());
}

template <class T>
T* RWvistream::restoreTyped() {
  bool created = false;
  return restoreTyped<T>(created);
}

template <class T>
std::unique_ptr<T> RWvistream::restoreOwned() {
  bool created = false;
  T* object = restoreTyped<T>(created);
  if (object != nullptr && !created) {
    failed_ = true;
    throw RWCorruptStreamError("an owned object is referred to a second time");
  }
  return std::unique_ptr<T>(object);
}

template <class T>
T* RWvistream::restoreReference(const char* whatIfNew) {
  bool created = false;
  T* object = restoreTyped<T>(created);
  if (created) {
    failed_ = true;
    destroyCreated(object);
    throw RWCorruptStreamError(whatIfNew);
  }
  return object;
}

RWvostream& operator<<(RWvostream& out, const RWCollectable* object);
RWvostream& operator<<(RWvostream& out, const RWCollectable& object);
RWvistream& operator>>(RWvistream& in, RWCollectable*& object);
RWvistream& operator>>(RWvistream& in, RWCollectableString*& object);

// Typed extraction: reads a reference and checks its class. On failure the
// pointer holds null and the RWStreamError is passed on to the caller.
template <class T>
void tryRecursiveRestore(RWvistream& in, T*& object) {
  object = nullptr;
  object = in.restoreTyped<T>();
}

// The portable output stream over a byte stream.
class RWpostream : public RWvostream {
 public:
  explicit RWpostream(std::ostream& bytes) : bytes_(bytes) {}
  // Every write call hands its bytes on before it returns: nothing is left.
  ~RWpostream() override {
    try {
      flush();
    } catch (...) {
    }
  }

 protected:
  void putBytes(const void* bytes, std::size_t count) override;
  bool bytesGood() const override { return bytes_.good(); }

 private:
  std::ostream& bytes_;
};

// The portable input stream over a byte stream.
// Inside an object read it reads ahead what the byte stream's buffer already
// holds (never more than that, so no read waits or fails early), and gives
// back what it did not use when the outermost object read ends.
class RWpistream : public RWvistream {
 public:
  explicit RWpistream(std::istream& bytes) : bytes_(bytes) {}

 protected:
  void getBytes(void* bytes, std::size_t count) override;
  void endObjectReads() override;

 private:
  static constexpr std::size_t kWindow = 4096;
  // Reads ahead into the window; false when nothing could be read ahead.
  bool refill();

  std::istream& bytes_;
  std::uint8_t window_[kWindow];
};
