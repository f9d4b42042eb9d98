// The persistent class of the component files, as a row for the class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> componentsClasses();
