// The module entry of heapgauge: counting of the interpreter's raw-domain
// blocks and object-allocator arenas.

#include <pybind11/pybind11.h>

#include <string>

#include "modules/common/module_entry.h"
#include "modules/heapgauge/counting_allocators.h"

namespace {

// The module docstring; it states the conditions under which the sum of the two totals equals the
// interpreter's current allocation, so it has to follow any change to what the counting allocators
// count.
constexpr const char* kModuleDoc =
    "Allocator metrics: how much memory the interpreter holds.\n"
    "\n"
    "Once enabled, this module wraps two of the interpreter's allocators and keeps two\n"
    "running totals: the bytes of the live blocks of the raw memory domain\n"
    "(PYMEM_DOMAIN_RAW) and the bytes of the arenas the object allocator (pymalloc)\n"
    "has taken. metrics() reports both. It was written for and tested with CPython 3.11.\n"
    "\n"
    "Assumptions:\n"
    "- The raw allocator takes its blocks from the C runtime heap, whose usable size of a\n"
    "  block is what is counted.\n"
    "- The object allocator takes whole arenas (ARENA_SIZE: 256 KiB, or 1 MiB on 64-bit\n"
    "  builds) from the operating system, so its allocations and those of the raw\n"
    "  allocator are distinct and do not overlap. An arena is counted in full from the\n"
    "  moment it is taken, since it is used at once and so charged to the process, even\n"
    "  if only part of it holds objects.\n"
    "- The object allocator passes requests above 512 bytes to the raw allocator.\n"
    "- Allocations through the general memory domain (PYMEM_DOMAIN_MEM: buffers and\n"
    "  the like) are served by these allocators as well and are not told apart, since\n"
    "  that domain is not wrapped.\n"
    "\n"
    "Invariant: allocated_raw_bytes + allocated_object_bytes is the interpreter's current\n"
    "allocation, counted from enable() on.\n"
    "\n"
    "See https://docs.python.org/3.11/c-api/memory.html and the allocator source,\n"
    "https://github.com/python/cpython/blob/3.11/Objects/obmalloc.c.";

// Docstring of enable(): counting begins when the counting allocators are installed, so blocks
// taken earlier never enter the totals.
constexpr const char* kEnableDoc =
    "Enable the allocator instrumentation.\n"
    "\n"
    "This should be called as early in interpreter startup as possible, since\n"
    "any allocations before that are not counted.";

// Formats both totals of one snapshot, e.g. 4096 and 1048576 give <Metrics
// allocated_raw_bytes=4096 allocated_object_bytes=1048576>.
std::string metrics_repr(const heapgauge::Metrics& metrics) {
  return "<Metrics allocated_raw_bytes=" + std::to_string(metrics.allocated_raw_bytes) +
         " allocated_object_bytes=" + std::to_string(metrics.allocated_object_bytes) + ">";
}

// Initialiser handed to run_module_entry; it binds enable, disable and metrics and the read-only
// Metrics class.
void heapgauge_module_init(pybind11::module_& module) {
  namespace py = pybind11;
  module.doc() = kModuleDoc;
  module.def("enable", &heapgauge::enable, kEnableDoc);
  module.def("disable", &heapgauge::disable, "Disable the allocator instrumentation.");
  // Each call returns a new Metrics by value, a snapshot that later allocations do not change.
  module.def("metrics", &heapgauge::metrics,
             "Return a Metrics object representing the current allocations.");
  // No constructor is bound, so Python code cannot create a Metrics; it only gets one from
  // metrics().
  py::class_<heapgauge::Metrics>(module, "Metrics")
      .def_readonly("allocated_raw_bytes", &heapgauge::Metrics::allocated_raw_bytes,
                    "The number of bytes allocated by the raw allocator. 0 if instrumentation is "
                    "disabled.")
      .def_readonly("allocated_object_bytes", &heapgauge::Metrics::allocated_object_bytes,
                    "The number of bytes allocated by the object allocator. 0 if instrumentation "
                    "is disabled.")
      .def("__repr__", &metrics_repr);
  module.attr("__version__") = "dev";
}

// Static, zero-initialised module definition passed by reference to run_module_entry; it lasts as
// long as the library.
PyModuleDef heapgauge_module_definition;

}  // namespace

// The interpreter finds this entry by the name PyInit_heapgauge when importing heapgauge, so the
// function name and the name passed below must stay equal.
PyMODINIT_FUNC PyInit_heapgauge() {
  return vantile::modules::run_module_entry(heapgauge_module_definition, "heapgauge",
                                            heapgauge_module_init);
}
