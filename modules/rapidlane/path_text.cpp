#include "path_text.h"

#include <algorithm>
#include <cstring>

#include "short_bytes.h"
#include "text_view.h"

namespace rapidlane {
namespace {

// Writes `text` into `target` ending just before `end`; returns where it
// starts. The target is at least as wide as the text.
Py_ssize_t write_before(PyObject* target, Py_ssize_t end, PyObject* text) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const Py_ssize_t start = end - length;
  const int target_kind = PyUnicode_KIND(target);
  const int text_kind = PyUnicode_KIND(text);
  void* target_data = PyUnicode_DATA(target);
  const void* text_data = PyUnicode_DATA(text);
  if (target_kind == text_kind) {
    copy_bytes(static_cast<char*>(target_data) + start * target_kind, text_data,
               static_cast<std::size_t>(length) * text_kind);
  } else {
    for (Py_ssize_t i = 0; i < length; ++i) {
      PyUnicode_WRITE(target_kind, target_data, start + i, PyUnicode_READ(text_kind, text_data, i));
    }
  }
  return start;
}

Py_ssize_t write_char_before(PyObject* target, Py_ssize_t end, Py_UCS4 c) {
  PyUnicode_WRITE(PyUnicode_KIND(target), PyUnicode_DATA(target), end - 1, c);
  return end - 1;
}

// The string form of a path below its root, from its end backwards, into a
// one-byte str: then every text of the path is one byte wide too.
void write_one_byte_form(PyObject* target, RapidLaneObject* path, Py_UCS1 separator, bool relative,
                         bool separator_after_root) {
  Py_UCS1* end = PyUnicode_1BYTE_DATA(target) + PyUnicode_GET_LENGTH(target);
  RapidLaneObject* node = path;
  for (;;) {
    const Py_ssize_t length = PyUnicode_GET_LENGTH(node->component);
    end -= length;
    copy_bytes(end, PyUnicode_1BYTE_DATA(node->component), static_cast<std::size_t>(length));
    node = as_path(node->parent);
    if (!node->parent) break;
    *--end = separator;
  }
  if (relative) {
    *--end = '/';
    return;
  }
  if (separator_after_root) *--end = separator;
  const Py_ssize_t length = PyUnicode_GET_LENGTH(node->component);
  copy_bytes(end - length, PyUnicode_1BYTE_DATA(node->component), static_cast<std::size_t>(length));
}

}  // namespace

PyObject* path_to_string(RapidLaneObject* path, bool relative) {
  const bool server = is_server_type(Py_TYPE(path));
  if (relative && !server) {
    PyErr_SetString(PyExc_NotImplementedError, "local path .rel method not implemented");
    return nullptr;
  }
  if (!path->parent) return Py_NewRef(relative ? cached.slash : path->component);

  const Py_UCS4 separator = path->flags & RLFLAG_WIN32 ? '\\' : '/';
  const bool separator_after_root = !root_ends_in_separator(Py_TYPE(path), path->flags);

  // One pass up for the size and the widest character, one pass up writing
  // from the end backwards.
  Py_ssize_t size = 0;
  Py_UCS4 widest = 127;
  RapidLaneObject* node = path;
  for (; node->parent; node = as_path(node->parent)) {
    size += PyUnicode_GET_LENGTH(node->component) + 1;
    widest = std::max(widest, PyUnicode_MAX_CHAR_VALUE(node->component));
  }
  // `size` counts a separator before every component; at the root the
  // relative form has "/", a server root ends in "/" already, a local root
  // needs the separator unless it ends in one.
  if (!relative) {
    size += PyUnicode_GET_LENGTH(node->component) - (separator_after_root ? 0 : 1);
    widest = std::max(widest, PyUnicode_MAX_CHAR_VALUE(node->component));
  }

  PyObject* result = PyUnicode_New(size, widest);
  if (!result) return nullptr;
  if (PyUnicode_KIND(result) == PyUnicode_1BYTE_KIND) {
    write_one_byte_form(result, path, static_cast<Py_UCS1>(separator), relative, separator_after_root);
    return result;
  }
  Py_ssize_t end = size;
  for (node = path;;) {
    end = write_before(result, end, node->component);
    node = as_path(node->parent);
    if (!node->parent) break;
    end = write_char_before(result, end, separator);
  }
  if (relative) {
    end = write_char_before(result, end, '/');
  } else {
    if (separator_after_root) end = write_char_before(result, end, separator);
    end = write_before(result, end, node->component);
  }
  return result;
}

PyObject* path_str(PyObject* self) { return path_to_string(as_path(self), false); }

PyObject* path_repr(PyObject* self) {
  PyObject* text = path_to_string(as_path(self), false);
  if (!text) return nullptr;
  const char* label = is_server_type(Py_TYPE(self)) ? "ServerPath" : Py_TYPE(self)->tp_name;
  PyObject* repr = PyUnicode_FromFormat("%s(%R)", label, text);
  Py_DECREF(text);
  return repr;
}

PyObject* path_split(PyObject* self, PyObject* /*unused*/) {
  RapidLaneObject* path = as_path(self);
  PyObject* separator = path->flags & RLFLAG_WIN32 ? cached.backslash : cached.slash;

  Py_ssize_t depth = 0;
  RapidLaneObject* root = path;
  for (; root->parent; root = as_path(root->parent)) ++depth;

  PyObject* list = PyUnicode_Split(root->component, separator, -1);
  if (!list) return nullptr;
  // "C:\" and "/" end in the separator: their last piece is empty, and with
  // components below the root it is not there in the split string form.
  if (depth > 0 && (path->flags & RLFLAG_ROOT_HAS_SLASH)) {
    if (PyList_SetSlice(list, PyList_GET_SIZE(list) - 1, PyList_GET_SIZE(list), nullptr) < 0) {
      Py_DECREF(list);
      return nullptr;
    }
  }
  const Py_ssize_t root_pieces = PyList_GET_SIZE(list);
  // Grow to the final size, then fill the components in from the end.
  for (Py_ssize_t i = 0; i < depth; ++i) {
    if (PyList_Append(list, Py_None) < 0) {
      Py_DECREF(list);
      return nullptr;
    }
  }
  Py_ssize_t at = root_pieces + depth;
  for (RapidLaneObject* node = path; node->parent; node = as_path(node->parent)) {
    PyList_SetItem(list, --at, Py_NewRef(node->component));
  }
  return list;
}

}  // namespace rapidlane
