#pragma once

// A view of text in the interpreter's own representation: either a whole str
// or a slice of one. Views let paths be looked up without making a str per
// component. A view is always in the narrowest representation of its text
// (as every str is), so two views hold the same text exactly when their kind
// and bytes agree, and the bytes hash like the equal str.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "short_bytes.h"

namespace rapidlane {

struct TextView {
  const void* data;
  Py_ssize_t length;
  int kind;
  bool ascii;        // known to hold only code points below 128
  PyObject* object;  // borrowed: the whole str when the view is one, else nullptr

  Py_UCS4 at(Py_ssize_t i) const { return PyUnicode_READ(kind, data, i); }
};

// The view of a whole str (or str subclass).
inline TextView view_of(PyObject* str) {
  return {PyUnicode_DATA(str), PyUnicode_GET_LENGTH(str), static_cast<int>(PyUnicode_KIND(str)),
          PyUnicode_IS_ASCII(str) != 0, str};
}

inline bool view_contains(const TextView& view, Py_UCS4 c) {
  if (view.kind == PyUnicode_1BYTE_KIND) {
    const auto* data = static_cast<const Py_UCS1*>(view.data);
    for (Py_ssize_t i = 0; i < view.length; ++i) {
      if (data[i] == c) return true;
    }
    return false;
  }
  for (Py_ssize_t i = 0; i < view.length; ++i) {
    if (view.at(i) == c) return true;
  }
  return false;
}

inline bool view_equals(PyObject* str, const TextView& view) {
  return PyUnicode_GET_LENGTH(str) == view.length &&
         static_cast<int>(PyUnicode_KIND(str)) == view.kind &&
         bytes_equal(PyUnicode_DATA(str), view.data, static_cast<std::size_t>(view.length) * view.kind);
}

// hash() of the text: a str hashes the bytes of its narrowest form, which
// is what the view holds.
inline Py_hash_t view_hash(const TextView& view) {
  if (view.object && PyUnicode_CheckExact(view.object)) {
    const Py_hash_t cached_hash = reinterpret_cast<PyASCIIObject*>(view.object)->hash;
    return cached_hash != -1 ? cached_hash : PyObject_Hash(view.object);
  }
  return _Py_HashBytes(view.data, view.length * view.kind);
}

// A new reference to an exact str holding the view's text. `hash` is the
// view's hash (or -1 when not known); a new str starts with it cached, so
// that nothing hashes the same text twice.
inline PyObject* view_to_str(const TextView& view, Py_hash_t hash) {
  if (view.object && PyUnicode_CheckExact(view.object)) return Py_NewRef(view.object);
  PyObject* str;
  if (view.ascii) {
    str = PyUnicode_New(view.length, 127);
    if (!str) return nullptr;
    copy_bytes(PyUnicode_DATA(str), view.data, static_cast<std::size_t>(view.length));
  } else {
    str = PyUnicode_FromKindAndData(view.kind, view.data, view.length);
    if (!str) return nullptr;
  }
  // The empty and one-character strs may be the interpreter's shared ones.
  auto* header = reinterpret_cast<PyASCIIObject*>(str);
  if (header->hash == -1) header->hash = hash;
  return str;
}

// The same, for a str whose hash nobody asks for yet.
inline PyObject* view_to_str(const TextView& view) { return view_to_str(view, -1); }

// A short list kept on the stack; only long lists reach the heap. Adding
// never throws: it reports a lack of memory as the interpreter's MemoryError.
template <class T, std::size_t N>
class SmallList {
 public:
  SmallList() = default;
  SmallList(const SmallList&) = delete;
  SmallList& operator=(const SmallList&) = delete;

  [[nodiscard]] bool push_back(const T& value) {
    if (!spilled_ && size_ < N) {
      inline_[size_++] = value;
      return true;
    }
    try {
      if (!spilled_) {
        heap_.assign(inline_, inline_ + size_);
        spilled_ = true;
      }
      heap_.push_back(value);
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
      return false;
    }
    ++size_;
    return true;
  }
  void erase(std::size_t index) {
    T* items = data();
    for (std::size_t i = index + 1; i < size_; ++i) items[i - 1] = items[i];
    pop_back();
  }
  void pop_back() {
    --size_;
    if (spilled_) heap_.pop_back();
  }
  void clear() {
    size_ = 0;
    heap_.clear();
    spilled_ = false;
  }
  T* data() { return spilled_ ? heap_.data() : inline_; }
  const T* data() const { return spilled_ ? heap_.data() : inline_; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  T inline_[N];
  std::vector<T> heap_;
  std::size_t size_ = 0;
  bool spilled_ = false;
};

using ViewList = SmallList<TextView, 24>;

// References owned by a parse, released together.
class OwnedRefs {
 public:
  OwnedRefs() = default;
  OwnedRefs(const OwnedRefs&) = delete;
  OwnedRefs& operator=(const OwnedRefs&) = delete;
  ~OwnedRefs() { clear(); }

  // Takes over a new reference; nullptr (a failed call) is passed through.
  PyObject* keep(PyObject* object) {
    if (object && !refs_.push_back(object)) {
      Py_DECREF(object);
      return nullptr;
    }
    return object;
  }
  void clear() {
    for (std::size_t i = 0; i < refs_.size(); ++i) Py_DECREF(refs_[i]);
    refs_.clear();
  }

 private:
  SmallList<PyObject*, 8> refs_;
};

}  // namespace rapidlane
