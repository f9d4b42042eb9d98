// The persistent classes of a library's folder tree, as rows for the class
// registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> treeClasses();
