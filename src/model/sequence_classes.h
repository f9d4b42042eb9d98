// The persistent classes of cells, sequences, cycles and patterns, as rows
// for the class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> sequenceClasses();
