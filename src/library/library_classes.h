// The persistent classes of the component library, as rows for the class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> libraryClasses();
