// The display records of the previous product generation, as rows for the
// class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> displayClasses();
