#pragma once

// What a log site hands to a drain: a static location, a level, a message and
// borrowed key-value pairs. Nothing is rendered at the log site; a drain that
// writes the record renders message and values into a TextBuffer.

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vantile/events/log_level.h"

namespace vantile::events {

using TextBuffer = fmt::memory_buffer;

inline void append(TextBuffer& out, std::string_view text) { out.append(text.data(), text.data() + text.size()); }

// One static instance per log site.
struct LogLocation {
  std::string_view file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string_view function;  // always empty
  std::string_view module;    // for example "installer::windows"
};

// A value rendered with fmt's "{}" by the drain that writes it. Small
// trivially copyable values (numbers, views, DebugText) are copied in, so
// kv("count", 3) is safe anywhere; anything else is borrowed.
class LogValue {
 public:
  template <class T>
  explicit LogValue(const T& value) noexcept {
    if constexpr (kStoredInline<T>) {
      ::new (static_cast<void*>(inline_)) T(value);
      object_ = inline_;
    } else {
      object_ = &value;
    }
    render_ = &render_as<T>;
  }
  LogValue(const LogValue& other) noexcept { *this = other; }
  LogValue& operator=(const LogValue& other) noexcept {
    std::memcpy(inline_, other.inline_, sizeof inline_);
    object_ = other.object_ == other.inline_ ? inline_ : other.object_;
    render_ = other.render_;
    return *this;
  }

  void render(TextBuffer& out) const { render_(object_, out); }

 private:
  template <class T>
  static constexpr bool kStoredInline =
      std::is_trivially_copyable_v<T> && !std::is_array_v<T> && sizeof(T) <= 16 && alignof(T) <= 8;

  template <class T>
  static void render_as(const void* object, TextBuffer& out) {
    fmt::format_to(std::back_inserter(out), "{}", *static_cast<const T*>(object));
  }

  alignas(8) unsigned char inline_[16] = {};
  const void* object_ = nullptr;
  void (*render_)(const void*, TextBuffer&) = nullptr;
};

struct KeyValue {
  std::string_view key;
  LogValue value;
};

// A pair of a log site. A borrowed value must live until the log call
// returns, which a temporary in the same statement does.
template <class T>
KeyValue kv(std::string_view key, const T& value) noexcept {
  return KeyValue{key, LogValue(value)};
}

// The message of a record: a fixed text written as it stands (braces and
// all), or a format text with arguments rendered by the drain.
class LogMessage {
 public:
  constexpr LogMessage(const char* text) noexcept : text_(text) {}
  constexpr LogMessage(std::string_view text) noexcept : text_(text) {}

  template <class Formatted>
  static LogMessage rendered_by(const Formatted& formatted) noexcept {
    LogMessage message{std::string_view{}};
    message.object_ = &formatted;
    message.render_ = [](const void* object, TextBuffer& out) {
      static_cast<const Formatted*>(object)->render(out);
    };
    return message;
  }

  void render(TextBuffer& out) const {
    if (render_ != nullptr)
      render_(object_, out);
    else
      append(out, text_);
  }

 private:
  std::string_view text_;
  const void* object_ = nullptr;
  void (*render_)(const void*, TextBuffer&) = nullptr;
};

template <class... Args>
class FormattedMessage {
 public:
  FormattedMessage(fmt::format_string<const Args&...> format, const Args&... args) noexcept
      : format_(format), args_(args...) {}

  void render(TextBuffer& out) const {
    std::apply([&](const Args&... args) { fmt::format_to(std::back_inserter(out), format_, args...); },
               args_);
  }
  operator LogMessage() const noexcept { return LogMessage::rendered_by(*this); }

 private:
  fmt::format_string<const Args&...> format_;
  std::tuple<const Args&...> args_;
};

// A message with arguments, rendered only by a drain that writes it:
//   VANTILE_LOG(Error, kModule, message("{}: overflow", name), kv("count", n));
template <class... Args>
FormattedMessage<Args...> message(fmt::format_string<const Args&...> format, const Args&... args) noexcept {
  return FormattedMessage<Args...>(format, args...);
}

// Built on the stack at the log site, passed by reference, never stored.
struct LogRecord {
  const LogLocation& location;
  std::string_view tag;  // always empty
  LogLevel level;
  LogMessage message;
  std::span<const KeyValue> pairs;
};

// Pairs that belong to a logger rather than a record: already text.
struct OwnedKeyValue {
  std::string key;
  std::string value;
};
using LoggerPairs = std::vector<OwnedKeyValue>;

}  // namespace vantile::events
