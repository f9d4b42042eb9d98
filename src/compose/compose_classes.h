// The persistent classes of compositions and tracks, as rows for the class
// registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> composeClasses();
