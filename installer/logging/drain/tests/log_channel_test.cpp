/*
 * Exercises LogChannel, a bounded queue of 4096 messages from any number of sending threads to one
 * receiver. Sends never wait: they return full when no cell is free and closed after close(), and
 * a record's text is rendered into its cell only once a cell is won. The receiver takes messages
 * in order, sleeps when the queue is empty and is woken by the next send. A render callback that
 * throws still takes its cell, which arrives as an unrenderable message.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "installer/logging/drain/log_channel.h"

namespace vantile::logging {
namespace {

constexpr events::LogLocation kSite{"installer/logging/drain/tests/log_channel_test.cpp", 1, 1, {}, "test"};

// Sends an Info record at kSite whose render callback appends the given text to the cell's buffer.
LogChannel::SendResult send_text(LogChannel& channel, std::string_view text) {
  return channel.try_send_record(events::LogLevel::Info, kSite,
                                 [&](events::TextBuffer& out) { events::append(out, text); });
}

// Takes the next message and also checks that it is an ordinary record, not a finish or
// unrenderable one.
std::string receive_text(LogChannel& channel) {
  LogChannel::Received message;
  channel.receive(message);
  EXPECT_EQ(message.kind, LogChannel::MessageKind::record);
  return message.text;
}

TEST(LogChannel, HoldsExactly4096MessagesAndRefusesTheNext) {
  LogChannel channel;
  for (std::size_t i = 0; i < LogChannel::kCapacity; ++i)
    ASSERT_EQ(send_text(channel, std::to_string(i)), LogChannel::SendResult::sent) << i;
  // Every cell is now taken, so the next record and the finish message are both refused.
  EXPECT_EQ(channel.queued(), 4096u);
  bool rendered = false;
  // The callback only flips a flag, so the test can see whether rendering happened on a refused
  // send.
  EXPECT_EQ(channel.try_send_record(events::LogLevel::Info, kSite, [&](events::TextBuffer&) { rendered = true; }),
            LogChannel::SendResult::full);
  EXPECT_FALSE(rendered) << "a record that finds no room is never rendered";
  // A finish message needs a cell of its own, so a full channel refuses it as well.
  EXPECT_EQ(channel.try_send_finish(), LogChannel::SendResult::full);

  // Taking one message frees exactly one cell, which the next send reuses; it still comes out
  // after the 4095 older messages.
  EXPECT_EQ(receive_text(channel), "0");
  EXPECT_EQ(send_text(channel, "again"), LogChannel::SendResult::sent);
  for (std::size_t i = 1; i < LogChannel::kCapacity; ++i) ASSERT_EQ(receive_text(channel), std::to_string(i));
  EXPECT_EQ(receive_text(channel), "again");
  EXPECT_EQ(channel.queued(), 0u);
}

TEST(LogChannel, CarriesShortAndLongTextsAndTheRecordsLevelAndSite) {
  LogChannel channel;
  const std::string long_text(5000, 'l');
  // Three rounds of a 5000-byte text followed by a short one check that a cell's leftover long
  // storage never leaks into a shorter text sent later.
  for (int round = 0; round < 3; ++round) {  // cells are reused with their storage
    ASSERT_EQ(channel.try_send_record(events::LogLevel::Debug, kSite,
                                      [&](events::TextBuffer& out) { events::append(out, long_text); }),
              LogChannel::SendResult::sent);
    ASSERT_EQ(send_text(channel, "short"), LogChannel::SendResult::sent);
    LogChannel::Received message;
    channel.receive(message);
    EXPECT_EQ(message.level, events::LogLevel::Debug);
    // The location comes back as the same pointer that was sent, not as a copy.
    EXPECT_EQ(message.location, &kSite);
    EXPECT_EQ(message.text, long_text);
    EXPECT_EQ(receive_text(channel), "short");
  }
}

TEST(LogChannel, ARecordThatCannotBeRenderedIsPassedOverNotLost) {
  LogChannel channel;
  // The callback throws, yet the send counts as sent and the cell carries the unrenderable kind
  // instead of a text.
  EXPECT_EQ(channel.try_send_record(events::LogLevel::Info, kSite,
                                    [](events::TextBuffer&) { throw std::runtime_error("no"); }),
            LogChannel::SendResult::sent);
  LogChannel::Received message;
  channel.receive(message);
  EXPECT_EQ(message.kind, LogChannel::MessageKind::unrenderable);
  // The cell spent on the failed record is back in service: the next send and receive work
  // normally.
  ASSERT_EQ(send_text(channel, "next"), LogChannel::SendResult::sent);
  EXPECT_EQ(receive_text(channel), "next");
}

TEST(LogChannel, ASleepingReceiverIsWokenBySend) {
  LogChannel channel;
  // The receiver starts on an empty channel, so it must wait until the send below arrives.
  auto received = std::async(std::launch::async, [&] { return receive_text(channel); });
  // Well past the receiver's spinning: it sleeps by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(send_text(channel, "wake"), LogChannel::SendResult::sent);
  ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(received.get(), "wake");
}

TEST(LogChannel, KeepsEachSendersOrderAcrossThreads) {
  LogChannel channel;
  constexpr int kThreads = 4;
  // Four threads of 20000 messages make 80000 in all against 4096 cells, so senders keep hitting
  // full and yield before trying again.
  constexpr int kEach = 20000;  // far more than fit: senders retry on full
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&channel, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string text = std::to_string(t) + ":" + std::to_string(i);
        while (send_text(channel, text) == LogChannel::SendResult::full) std::this_thread::yield();
      }
    });
  // One counter per sender; each text is "thread:index", so each sender's indexes must arrive as
  // 0, 1, 2 and so on, while the messages of different senders may interleave freely.
  std::vector<int> next(kThreads, 0);
  for (int n = 0; n < kThreads * kEach; ++n) {
    const std::string text = receive_text(channel);
    const int thread = std::stoi(text.substr(0, text.find(':')));
    ASSERT_EQ(std::stoi(text.substr(text.find(':') + 1)), next[thread]++) << text;
  }
  // Joined only after every message has been received, because senders would wait forever on a
  // full channel that nobody drains.
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(channel.queued(), 0u);
}

TEST(LogChannel, AClosedChannelRefusesEverySend) {
  LogChannel channel;
  channel.close();
  EXPECT_EQ(send_text(channel, "late"), LogChannel::SendResult::closed);
  EXPECT_EQ(channel.try_send_finish(), LogChannel::SendResult::closed);
}

}  // namespace
}  // namespace vantile::logging
