// One include for the class library's collectable values and collections.
#pragma once

#include "platform/rw_collectable_string.h"
#include "platform/rw_hashed.h"
#include "platform/rw_ordered.h"
