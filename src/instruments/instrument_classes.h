// The persistent classes of instruments, sounds and patches, as rows for the
// class registry.
#pragma once

#include <span>

#include "platform/class_row.h"

std::span<const ClassRow> instrumentClasses();
