// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reader's stages turn an allocation that fails into their status instead of letting it
// escape: a file that asks for more memory than there is must not end the program.

#include "jcamp/jcamp.h"

#include <new>
#include <stdexcept>

template <typename Stage> JcampStatus guarded(Stage&& stage)
{
    try {
        return stage();
    } catch (const std::bad_alloc&) {
        return JCAMP_NO_MEMORY;
    } catch (const std::length_error&) {
        return JCAMP_NO_MEMORY;
    }
}
