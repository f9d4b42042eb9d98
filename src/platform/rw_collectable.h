// The base of every persistent object. Its twelve virtual operations keep a
// fixed slot order (subclasses add their own after them): creation of an
// object of the same class, copy, class identifier, destruction, the ordering,
// hashing and equality used by the hashed collections, and the two pairs of
// field readers and writers. Only the stream forms of restoreGuts/saveGuts
// are used; the file forms exist to keep the slots where they belong.
//
// Identity is the default: two objects are equal only if they are the same
// object, and hash by address. Classes looked up by name override both.
#pragma once

#include <cstdint>

using RWClassID = std::uint16_t;

class RWvostream;
class RWvistream;
class RWFile;

// Identifiers of the class library's own persistent classes. The model's
// identifiers are small numbers; these stay out of their way.
namespace rwids {
inline constexpr RWClassID kCollectable = 0x8000;
inline constexpr RWClassID kCollectableString = 0x8001;
inline constexpr RWClassID kCollectableInt = 0x8002;
inline constexpr RWClassID kOrdered = 0x8003;
inline constexpr RWClassID kSet = 0x8004;
inline constexpr RWClassID kBag = 0x8005;
inline constexpr RWClassID kHashDictionary = 0x8006;
}  // namespace rwids

class RWCollectable {
 public:
  RWCollectable() = default;
  RWCollectable(const RWCollectable&) = default;
  RWCollectable& operator=(const RWCollectable&) = default;

  // Slot 0: a new default-constructed object of the same class (caller owns);
  // null for classes that are not registered.
  virtual RWCollectable* newSpecies() const;
  // Slot 1: a copy made by the class's copy constructor (caller owns); null
  // for classes that are not registered.
  virtual RWCollectable* copy() const;
  // Slot 2: the class identifier under which the class is registered.
  virtual RWClassID isA() const;
  // Slot 3.
  virtual ~RWCollectable();
  // Slot 4: never specialised.
  virtual unsigned binaryStoreSize() const;
  // Slot 5: negative, zero or positive; the default orders by address.
  virtual int compareTo(const RWCollectable* other) const;
  // Slot 6: the default hashes the address.
  virtual unsigned hash() const;
  // Slot 7: the default is identity.
  virtual bool isEqual(const RWCollectable* other) const;
  // Slots 8 and 9: read the fields written by saveGuts. The stream form is
  // empty and inline: every reader calls it first, some 300,000 times a
  // base load, and a call to nothing in another file still costs a call.
  virtual void restoreGuts(RWvistream&) {}
  virtual void restoreGuts(RWFile& in);
  // Slots 10 and 11: write the fields, base class first.
  virtual void saveGuts(RWvostream&) const {}
  virtual void saveGuts(RWFile& out) const;

  // Writes this object in place (it is owned by value by whoever writes it),
  // taking part in the stream's identity table like any pointer.
  void recursiveSaveOn(RWvostream& out) const;
  // Reads an object written by recursiveSaveOn into this one. Throws a
  // stream error when the stored object is of another class.
  void recursiveRestoreFrom(RWvistream& in);
};

// Boilerplate of a registered class: its identifier and the three creating
// operations. Use inside the class body: VELA_COLLECTABLE(TWFoo, 123)
#define VELA_COLLECTABLE(Class, Id)                                          \
 public:                                                                     \
  static constexpr RWClassID kClassId = (Id);                                \
  static constexpr const char* kClassName = #Class;                          \
  RWCollectable* newSpecies() const override { return new Class(); }        \
  RWCollectable* copy() const override { return new Class(*this); }         \
  RWClassID isA() const override { return kClassId; }                        \
                                                                             \
 private:
