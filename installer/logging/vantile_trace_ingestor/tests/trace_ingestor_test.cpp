// The trace ingestor against a bootstrap played through the real named
// objects, in this program and from a separate process.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "installer/logging/vantile_trace_ingestor/tests/fake_bootstrap.h"
#include "installer/logging/vantile_trace_ingestor/trace_channel.h"
#include "installer/logging/vantile_trace_ingestor/trace_ingestor.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using testing::FakeBootstrap;
using vantile::testing::CapturedStream;
using vantile::testing::ScratchFolder;

// Turns a failed start into an exception carrying the error's display text, so the test stops at
// once instead of using an empty result.
TraceIngestor start_ingestor(const std::filesystem::path& folder) {
  auto ingestor = TraceIngestor::start(folder);
  if (!ingestor) throw std::runtime_error(ingestor.error().display_text());
  return std::move(*ingestor);
}

// The one finished trace file in the folder.
std::string only_trace_file(const ScratchFolder& folder) {
  const auto names = folder.file_names();
  EXPECT_EQ(names.size(), 1u);
  // With any other count, the empty string makes the caller's comparison fail as well.
  if (names.size() != 1) return {};
  // The name must be "vnt_trace_", then digits, a dash, four lowercase hex digits, a dash and
  // eight lowercase hex digits.
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(^vnt_trace_\d+-[0-9a-f]{4}-[0-9a-f]{8}$)"))) << names[0];
  return folder.read(names[0]);
}

TEST(TraceIngestor, RecordsArriveAsLinesOfOneTraceFile) {
  ScratchFolder folder;
  {
    // The inner scope ends the ingestor before the folder is read.
    TraceIngestor ingestor = start_ingestor(folder.path());
    auto bootstrap = FakeBootstrap::open();
    ASSERT_TRUE(bootstrap) << bootstrap.error();
    ASSERT_TRUE(bootstrap->send(0x1A2B, u"abc"));
    // A record with empty text still becomes a line: "(0): " followed by the line break.
    ASSERT_TRUE(bootstrap->send(0, u""));
    ASSERT_TRUE(bootstrap->send(0xFFFFFFFF, u"Vantile \u00dcn\u00efc\u00f8d\u00e9 \U0001F600"));
    // Waiting for the buffer after the last send means that record was taken before the ingestor
    // is stopped; otherwise shutdown, which wins over a pending record, could drop it.
    ASSERT_TRUE(bootstrap->wait_for_buffer());
  }
  // The surrogate pair arrives as a single four-byte UTF-8 sequence, and each value is written in
  // lowercase hex.
  EXPECT_EQ(only_trace_file(folder),
            "(1a2b): abc\r\n(0): \r\n(ffffffff): Vantile \u00dcn\u00efc\u00f8d\u00e9 \xF0\x9F\x98\x80\r\n");
}

TEST(TraceIngestor, TakesRecordsFromAnotherProcess) {
  ScratchFolder folder;
  {
    TraceIngestor ingestor = start_ingestor(folder.path());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The helper program is expected next to this test executable. Its arguments give hex values 1
    // and 2a with their texts.
    const auto program = std::filesystem::path(self).parent_path() / "vantile_trace_bootstrap.exe";
    std::wstring command = L"\"" + program.wstring() + L"\" 1:first 2a:second";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // command.data() is passed because CreateProcessW needs a writable command line.
    ASSERT_TRUE(::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process));
    win::UniqueHandle process_handle(process.hProcess), thread_handle(process.hThread);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    // Starting at 99 means a failed GetExitCodeProcess cannot pass as exit code 0.
    DWORD exit_code = 99;
    ::GetExitCodeProcess(process.hProcess, &exit_code);
    EXPECT_EQ(exit_code, 0u);
  }
  EXPECT_EQ(only_trace_file(folder), "(1): first\r\n(2a): second\r\n");
}

TEST(TraceIngestor, ATextLongerThanTheBufferIsCutTo2000Units) {
  ScratchFolder folder;
  {
    TraceIngestor ingestor = start_ingestor(folder.path());
    auto bootstrap = FakeBootstrap::open();
    ASSERT_TRUE(bootstrap);
    // The writer fits only part of the 3000 units; the reader then caps the text at 2000.
    ASSERT_TRUE(bootstrap->send(3, std::u16string(3000, u'y')));  // fills all 4092 bytes, no 0 unit
    ASSERT_TRUE(bootstrap->wait_for_buffer());
  }
  EXPECT_EQ(only_trace_file(folder), "(3): " + std::string(2000, 'y') + "\r\n");
}

TEST(TraceIngestor, AnUnpairedSurrogateIsLoggedAndSkippedAndTheBufferHandedBackZeroed) {
  ScratchFolder folder;
  CapturedStream output(platform::StandardStream::output);
  {
    TraceIngestor ingestor = start_ingestor(folder.path());
    auto bootstrap = FakeBootstrap::open();
    ASSERT_TRUE(bootstrap);
    // The lone high surrogate at unit 4 makes the decode fail; the record is logged, not written.
    ASSERT_TRUE(bootstrap->send(9, u"bad \xD800 text"));
    ASSERT_TRUE(bootstrap->wait_for_buffer());
    // Even after the failed record, the buffer comes back all zero and the channel keeps working.
    EXPECT_TRUE(std::all_of(bootstrap->buffer().begin(), bootstrap->buffer().end(), [](auto b) { return b == 0; }));
    ASSERT_TRUE(bootstrap->send(10, u"good"));
    ASSERT_TRUE(bootstrap->wait_for_buffer());
  }
  // 10 is printed as "a", and nothing of the bad record reaches the file.
  EXPECT_EQ(only_trace_file(folder), "(a): good\r\n");
  const std::string log = output.text();
  EXPECT_NE(log.find("ERRO VNT_TRACE_INGESTOR [installer/logging/vantile_trace_ingestor/trace_channel_win.cpp:"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("] [TraceIngestor] failed to read trace record, error: trace buffer contains invalid UTF-16: "
                     "unpaired surrogate 0xd800 at unit 4\n"),
            std::string::npos)
      << log;
}

TEST(TraceIngestor, ShutdownWinsOverAPendingRecord) {
  ScratchFolder folder;
  auto shutdown_event = win::create_event(nullptr, win::EventReset::manual, false);
  ASSERT_TRUE(shutdown_event);
  // The channel is built directly here, not through TraceIngestor, so the worker runs on the test
  // thread and returns when it stops.
  auto shutdown = std::make_shared<OwnedEvent>(std::move(shutdown_event->handle));
  auto channel = create_trace_channel(TraceChannelNames{}, folder.path(), shutdown);
  ASSERT_TRUE(channel) << channel.error().display_text();
  {
    auto bootstrap = FakeBootstrap::open();
    ASSERT_TRUE(bootstrap);
    bootstrap->write(1, u"pending");
    ASSERT_TRUE(::SetEvent((*channel)->data_ready.get()));
    // Both events are set before the worker starts waiting. Shutdown sits at index 0, so it is the
    // one seen.
    ASSERT_TRUE(::SetEvent(shutdown->handle.get()));

    trace_ingestor_worker(**channel);  // returns at once

    // A zero wait on the auto-reset event shows data-ready was still signalled, meaning the worker
    // never consumed it.
    EXPECT_EQ(::WaitForSingleObject((*channel)->data_ready.get(), 0), WAIT_OBJECT_0) << "the record was not taken";
    EXPECT_EQ(bootstrap->buffer()[0], 1) << "nor was the buffer cleared";
  }
  // Destroying the channel finalizes the writer; with no record appended, no file appears.
  channel->reset();
  EXPECT_TRUE(folder.file_names().empty());
}

TEST(TraceIngestor, ASecondIngestorFailsBecauseTheBufferExists) {
  ScratchFolder folder;
  TraceIngestor first = start_ingestor(folder.path());
  auto second = TraceIngestor::start(folder.path());
  ASSERT_FALSE(second);
  // The second start fails at its first step, because the first ingestor's mapping already exists;
  // 183 is the already-exists code.
  EXPECT_EQ(second.error().context, "create VNNSIS file mapping");
  EXPECT_EQ(second.error().error.os_code, 183);
  EXPECT_TRUE(second.error().display_text().starts_with("create VNNSIS file mapping: "));
  EXPECT_TRUE(second.error().display_text().ends_with(" (os error 183)")) << second.error().display_text();

  first.shutdown();
  // A start after shutdown succeeds only if the first ingestor's objects were all closed.
  EXPECT_TRUE(TraceIngestor::start(folder.path())) << "everything of both was released";
}

TEST(TraceIngestor, AnEventOfTheChannelsNameThatExistsIsRefused) {
  ScratchFolder folder;
  // The foreign event takes the buffer-ready name first. The mapping and data-ready event created
  // before it must then be released.
  auto foreign = win::create_event(L"VNNSIS_BUFFER_READY", win::EventReset::automatic, false);
  ASSERT_TRUE(foreign);
  auto refused = TraceIngestor::start(folder.path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context, "create VNNSIS buffer-ready event");
  EXPECT_EQ(refused.error().error.os_code, 183);
  foreign->handle.reset();
  EXPECT_TRUE(TraceIngestor::start(folder.path())) << "the mapping and the other event were released";
}

TEST(TraceIngestor, NoRecordNoFileAndTheWorkerLogsItsStartAndStop) {
  ScratchFolder folder;
  CapturedStream output(platform::StandardStream::output);
  // Starting and then stopping without any record leaves the folder empty, but both worker
  // messages are logged.
  start_ingestor(folder.path()).shutdown();
  EXPECT_TRUE(folder.file_names().empty());
  const std::string log = output.text();
  const auto started = log.find("INFO VNT_TRACE_INGESTOR [");
  ASSERT_NE(started, std::string::npos) << log;
  // Both messages are searched for after the INFO prefix, so they must come after it in the log.
  EXPECT_NE(log.find("] [TraceIngestor] worker started\n", started), std::string::npos) << log;
  EXPECT_NE(log.find("] [TraceIngestor] worker stopped\n", started), std::string::npos) << log;
}

TEST(TraceIngestor, CreationFailuresShowTheCodeInHresultForm) {
  const IoError error = hresult_io_error(ERROR_ACCESS_DENIED);
  // ERROR_ACCESS_DENIED (5) becomes 0x80070000 | 5, and the text ends with that code.
  EXPECT_EQ(static_cast<std::uint32_t>(error.os_code), 0x80070005u);
  EXPECT_TRUE(error.text.ends_with("(0x80070005)")) << error.text;
}

}  // namespace
}  // namespace vantile::logging
