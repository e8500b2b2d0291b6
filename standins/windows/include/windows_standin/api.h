#pragma once

// Symbols of the stand-in library that modules and tests reach. Everything
// else in the library stays hidden.
#define STANDIN_API __attribute__((visibility("default")))
