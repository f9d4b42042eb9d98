// A transient folder that stands for a path text, built on the stack to look a
// folder up in a hashed set: it hashes by the name the path ends in and
// compares by the whole path, exactly as a real folder of that path would.
#pragma once

#include "library/folder.h"

class TWFolderKey : public TWFolder {
 public:
  explicit TWFolderKey(const RWCString& path) : path_(path) {}

  RWCString path() const override { return path_; }
  // Drops the trailing "\" or ":", then answers what follows the last "\",
  // else what follows the last ":", else the whole rest; "" for "".
  RWCString name() const override;
  bool isRoot() const override { return false; }

  // The name rule above, shared with the item key (which keeps the last
  // character: `dropLast` false).
  static RWCString leafName(const RWCString& path, bool dropLast);

 private:
  RWCString path_;
};
