// The persistent classes of strokes, multi-strokes, joined and melodic strokes
// and their small records, as rows for the class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> strokeClasses();
