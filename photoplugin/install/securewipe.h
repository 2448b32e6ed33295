#pragma once

#include <cstddef>

// Overwrites size bytes at data with zeros in a way the compiler does not remove, for memory
// that held key material.
void secureWipe(void *data, std::size_t size);
