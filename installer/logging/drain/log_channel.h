#pragma once

// The bounded channel between the logging threads and the drain thread:
// 4096 messages, sends that never wait, one receiver, and the count of
// records dropped because they found it full.
//
// A ring of cells with a sequence number each (a bounded multi-producer
// queue): a sender takes room with one compare-and-swap, renders the record
// into the cell and publishes it by storing the cell's sequence. A full
// channel is detected before anything is rendered, so a dropped record costs
// a few loads. The receiver spins briefly when the channel is empty, then
// sleeps; a sender pays for waking it only while it sleeps.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "installer/logging/drain/record_sink.h"
#include "vantile/events/log_record.h"

namespace vantile::logging {

class LogChannel {
 public:
  static constexpr std::size_t kCapacity = 4096;

  enum class SendResult { sent, full, closed };
  enum class MessageKind : std::uint8_t { record, finish, unrenderable };

  // A message taken out of the channel; reused from one to the next so its
  // text keeps its storage.
  struct Received {
    MessageKind kind = MessageKind::record;
    events::LogLevel level = events::LogLevel::Info;
    const events::LogLocation* location = nullptr;
    std::string text;

    QueuedRecord record() const noexcept { return QueuedRecord{level, location, text}; }
  };

  LogChannel();
  ~LogChannel();
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  // Any thread, never waits. render(events::TextBuffer&) writes the record's
  // text; it runs only once room is taken.
  template <class Render>
  SendResult try_send_record(events::LogLevel level, const events::LogLocation& location, Render&& render);

  // Any thread, never waits. The drain thread ends at this message.
  SendResult try_send_finish();

  // Messages queued and not yet taken; exact only while nobody sends.
  std::size_t queued() const noexcept;

  // Records that found no room and are not reported yet. Any thread.
  void count_dropped(std::size_t records) noexcept { dropped_.fetch_add(records, std::memory_order_relaxed); }
  bool has_dropped() const noexcept { return dropped_.load(std::memory_order_relaxed) != 0; }
  // The count so far, which starts again from 0.
  std::size_t take_dropped() noexcept { return dropped_.exchange(0, std::memory_order_relaxed); }

  // Receiver: waits for the next message and moves it out of the channel,
  // freeing its room before the caller works on it.
  void receive(Received& message);
  // Receiver, when it stops taking messages: every later send reports closed.
  void close() noexcept;

 private:
  static constexpr std::size_t kInlineText = 200;
  static constexpr std::uint64_t kMask = kCapacity - 1;
  static_assert((kCapacity & kMask) == 0, "capacity must be a power of two");

  struct alignas(64) Cell {
    std::atomic<std::uint64_t> sequence{0};
    MessageKind kind = MessageKind::record;
    events::LogLevel level = events::LogLevel::Info;
    std::uint32_t size = 0;
    const events::LogLocation* location = nullptr;
    std::string long_text;  // keeps its storage for the next long record
    char inline_text[kInlineText];

    void assign(std::string_view text);
    std::string_view text() const noexcept {
      return size <= kInlineText ? std::string_view(inline_text, size) : std::string_view(long_text);
    }
  };

  // Takes the next free cell, or null when the channel is full.
  Cell* claim(std::uint64_t& position) noexcept;
  void publish(Cell& cell, std::uint64_t position) noexcept;
  void wake_receiver() noexcept;
  bool front_ready(std::memory_order order) const noexcept;
  void wait_for_front();

  std::unique_ptr<Cell[]> cells_;
  alignas(64) std::atomic<std::uint64_t> send_position_{0};
  alignas(64) std::atomic<bool> closed_{false};
  std::atomic<bool> receiver_sleeping_{false};
  alignas(64) std::atomic<std::uint64_t> receive_position_{0};
  alignas(64) std::atomic<std::size_t> dropped_{0};
  std::mutex sleep_mutex_;
  std::condition_variable wake_up_;
};

template <class Render>
LogChannel::SendResult LogChannel::try_send_record(events::LogLevel level, const events::LogLocation& location,
                                                   Render&& render) {
  if (closed_.load(std::memory_order_acquire)) return SendResult::closed;
  std::uint64_t position = 0;
  Cell* cell = claim(position);
  if (cell == nullptr) return SendResult::full;
  events::TextBuffer text;
  cell->kind = MessageKind::record;
  try {
    render(text);
    cell->assign(std::string_view(text.data(), text.size()));
  } catch (...) {
    // The room is taken and must be published; the receiver skips it.
    cell->kind = MessageKind::unrenderable;
  }
  cell->level = level;
  cell->location = &location;
  publish(*cell, position);
  return SendResult::sent;
}

}  // namespace vantile::logging
