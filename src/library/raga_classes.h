// The persistent record of ragas, as a row for the class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> ragaClasses();
