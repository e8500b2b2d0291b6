/* Marks the functions the core library exports; everything else in it is
 * hidden. Included by the library's C headers, which C and C++ both read. */
#ifndef VANTILE_CORE_EXPORT_H
#define VANTILE_CORE_EXPORT_H

#define VANTILE_CORE_API __attribute__((visibility("default")))

#endif
