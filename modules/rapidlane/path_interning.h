#pragma once

// Building and interning path nodes. Every live node is in one process-wide
// dict, as both key and value, whose references are not counted: the dict
// never keeps a path alive, and the destructor takes the node out of it.

#include "path_object.h"
#include "text_view.h"

namespace rapidlane {

// Validates `component` (unless the node is a root), builds the node and
// interns it. Returns a new reference to the interned node (an equal node
// that already existed, if any), or nullptr with an exception set. Takes
// over the caller's references to parent, component and lowered either way.
// With `last`, an empty component of a local path yields the parent itself.
PyObject* intern_path_node(PyTypeObject* type, PyObject* parent, PyObject* component,
                           std::uint64_t ns, std::uint32_t flags, PyObject* lowered, bool last);

// Interns a whole chain: below `base` (borrowed), or from a root when base is
// nullptr, in which case views[0] is the root text. The result is what
// calling intern_path_node for each view in turn would give, with `last` for
// the final view, and every created node marked lowered when `mark_lowered`.
// Nodes that already exist are found without building them again.
PyObject* intern_path_chain(PyTypeObject* type, RapidLaneObject* base, const TextView* views,
                            std::size_t count, std::uint64_t ns, std::uint32_t flags,
                            bool mark_lowered, bool last);

// Equality of nodes: the same type, namespace and component sequence.
bool path_equal(RapidLaneObject* a, RapidLaneObject* b);

// Releases the references of a node that never entered the intern table and
// gives its memory back.
void discard_path_node(PyObject* node);

void rapidlane_dealloc(PyObject* self);

// When `other` is a lookup probe of intern_path_chain: whether `node` is the
// path it looks for. Returns -1 when `other` is not a probe.
int match_probe(RapidLaneObject* node, PyObject* other);

// Returns a new reference: a set of every live path.
PyObject* interned_paths_as_set();

// Makes the probe type ready; part of module entry.
int ready_probe_type();

}  // namespace rapidlane
