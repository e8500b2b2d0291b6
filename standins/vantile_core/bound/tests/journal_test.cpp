// The journal shows every argument as the library received it, in the form
// the header describes, and the results built from the state the calls left.
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>

#include "bound_fixture.h"
#include "vantile_core/bound_hooks.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

// As Python's hex() writes an address.
std::string hex(const void* pointer) {
  // 24 bytes fit "0x", the 16 hex digits of a 64-bit address and the terminator. PRIxPTR gives
  // lowercase digits without zero padding, so a null pointer prints as "0x0", which the expected
  // lines use.
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
  return text;
}

// Holds a zero byte and a 0xff byte so that the journal's byte form, "[00ff41]", has to show them
// as hex.
const unsigned char kBytes[] = {0x00, 0xff, 0x41};

// call and line receive the same context, so an expected line can embed the context's address
// through hex.
struct JournalCase {
  const char* what;
  std::function<void(void* ctx)> call;
  std::function<std::string(void* ctx)> line;
};

const JournalCase kCases[] = {
    {"texts with escapes, null text, both flags",
     [](void*) {
       // The name holds a quote, a backslash, a newline, a tab, a control byte and a two-byte
       // UTF-8 letter. In the expected text each is escaped, and each non-ASCII byte appears
       // separately as \x... A null text appears as NULL; an empty one appears as "".
       const HostInformation host{"a\"b\\c\n\t\x01\xc3\xa9", "1.0", nullptr, "", "b"};
       // The two flags, false and true, appear as the last two arguments of the expected line.
       culmo_context_destroy(culmo_context_create(host, false, true));
     },
     [](void*) {
       return std::string(
           "culmo_context_create({app_name=\"a\\\"b\\\\c\\n\\t\\x01\\xc3\\xa9\", "
           "app_version=\"1.0\", build_channel=NULL, channel_id=\"\", build_id=\"b\"}, false, "
           "true)");
     }},
    {"configuration tree with absent branches",
     [](void* ctx) {
       DatabaseConfig database{true};
       CommonConfig common{"/cache", &database};
       // A null function pointer appears as an address (0x0), while a null record pointer such as
       // debug_config appears as NULL.
       DiskLoggingConfig disk{7, 4096, nullptr};
       LoggingConfig logging{&disk, nullptr};
       AutoUpdaterConfig updater{"u", nullptr, "a"};
       culmo_context_configure(ctx, ContextConfig{&common, &logging, true, false, nullptr, &updater});
     },
     [](void* ctx) {
       return "culmo_context_configure(" + hex(ctx) +
              ", {common={cache_dir=\"/cache\", database={recreate_database=true}}, "
              "logging={disk_config={instance_id=7, backup_buffer_size=4096, "
              "fallback_write_fn=0x0}, debug_config=NULL}, metrics=true, analytics=false, "
              "flagora=NULL, auto_updater={update_client_path=\"u\", updater_path=NULL, "
              "app_path=\"a\"}})";
     }},
    {"record by value with its pairs, and options",
     [](void* ctx) {
       // Arrays rather than literals, because the Record fields take non-const char pointers.
       char thread[] = "main", file[] = "sync.py", msg[] = "hello", k1[] = "a", k2[] = "b",
            v1[] = "1", v2[] = "2";
       char* keys[] = {k1, k2};
       char* values[] = {v1, v2};
       // WARN is journaled as its number, 2; keys and values appear as lists whose length is
       // num_kvs.
       vntlog_log_with_options(ctx, Record{thread, file, 12, WARN, msg, 2, keys, values},
                               LogOptions{true});
     },
     [](void* ctx) {
       return "vntlog_log_with_options(" + hex(ctx) +
              ", {threadname=\"main\", file=\"sync.py\", line=12, level=2, msg=\"hello\", "
              "num_kvs=2, keys=[\"a\", \"b\"], values=[\"1\", \"2\"]}, "
              "{drop_if_cleaned_up=true})";
     }},
    {"byte range, account record",
     [](void* ctx) {
       // The largest 64-bit value must appear in full unsigned decimal, as in the expected text.
       AccountInformation account{1, 18446744073709551615ull, 3};
       analytics_client_log_event(ctx, "opened", kBytes, sizeof kBytes, &account, nullptr);
     },
     [](void* ctx) {
       return "analytics_client_log_event(" + hex(ctx) +
              ", \"opened\", [00ff41], {user_id=1, paired_user_id=18446744073709551615, "
              "team_id=3}, NULL)";
     }},
    {"null byte range, empty range",
     [](void* ctx) {
       // Three forms of empty: a null range with length 0 appears as NULL, a non-null range with
       // length 0 as [], and null user data and callback as 0x0.
       flagora_register_refresh_observer(ctx, nullptr, 0, kBytes, 0, nullptr, nullptr);
     },
     [](void* ctx) {
       return "flagora_register_refresh_observer(" + hex(ctx) + ", NULL, [], 0x0, 0x0)";
     }},
    {"spans with tags and samples",
     [](void*) {
       char ns[] = "sync", name[] = "upload", tag[] = "kind", value[] = "big";
       char* tags[] = {tag};
       char* values[] = {value};
       // Samples appear in their shortest form, so 1e20 reads "1e+20" and 0.1 stays "0.1".
       double samples[] = {0.1, 1e20, -2.5};
       Span spans[] = {{ns, name, 1, tags, values, 3, samples},
                       {ns, name, 0, nullptr, nullptr, 0, nullptr}};
       // The second span has null tag and sample arrays with zero counts; it appears as empty
       // lists rather than NULL.
       metrics_reporter_submit_spans(nullptr, spans, 2);
     },
     [](void*) {
       return std::string(
           "metrics_reporter_submit_spans(0x0, [{ns=\"sync\", name=\"upload\", "
           "tags=[\"kind\"=\"big\"], samples=[0.1, 1e+20, -2.5]}, {ns=\"sync\", "
           "name=\"upload\", tags=[], samples=[]}], 2)");
     }},
    {"tags of a new metric, a negative amount",
     [](void*) {
       const char* names[] = {"os", "arch"};
       const char* values[] = {"win", "x64"};
       metrics_reporter_create_timer(nullptr, "ns", "t", 2, names, values);
       // The amount lies beyond the 32-bit range, so the expected line shows it is passed and
       // printed as a full 64-bit value.
       metrics_counter_decrement_by(nullptr, -9000000000ll);
     },
     [](void*) {
       return std::string(
                  "metrics_reporter_create_timer(0x0, \"ns\", \"t\", 2, "
                  "[\"os\"=\"win\", \"arch\"=\"x64\"])") +
              "|metrics_counter_decrement_by(0x0, -9000000000)";
     }},
    {"in-out capacity and out-only pointers",
     [](void*) {
       unsigned int capacity = 32;
       unsigned int generation = 0;
       // The in-out capacity appears with its pointee as "&32"; the out-only generation appears as
       // "&" with no value; a null pointer appears as NULL.
       keystore_retrieve_user_key(nullptr, nullptr, &capacity, &generation);
       keystore_retrieve_database_key(nullptr, nullptr, nullptr);
     },
     [](void*) {
       return std::string("keystore_retrieve_user_key(0x0, 0x0, &32, &)") +
              "|keystore_retrieve_database_key(0x0, 0x0, NULL)";
     }},
};

TEST_F(BoundTest, JournalLinesShowEveryArgumentAsReceived) {
  for (const JournalCase& c : kCases) {
    SCOPED_TRACE(c.what);
    void* ctx = make_context();
    // Cleared after make_context, so the first line counted is the first one this case makes.
    vantile_core_test_journal_clear();
    c.call(ctx);
    std::string expected = c.line(ctx);
    // Several expected lines are joined by '|', oldest first; a destroy or
    // other trailing call may follow them.
    std::vector<std::string> lines;
    // For example, "A|B" gives "A" and then "B". When find returns npos, substr takes the rest of
    // the text and the loop ends.
    for (std::size_t start = 0;;) {
      const std::size_t bar = expected.find('|', start);
      lines.push_back(expected.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    const uint64_t count = vantile_core_test_journal_count();
    ASSERT_GE(count, lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // back counts from the newest line, so count - 1 - i is the i-th line since the clear. Lines
      // after the expected ones, such as the destroy below, go unchecked.
      EXPECT_EQ(journal_line(static_cast<unsigned>(count - 1 - i)), lines[i]);
    }
    culmo_context_destroy(ctx);
    take_faults();  // the null handles above are refused; that is not the point here
  }
}

TEST_F(BoundTest, StatsCountLoggedAndDroppedRecords) {
  void* ctx = make_context();
  DiskLoggingConfig disk{1, 8192, nullptr};
  LoggingConfig logging{&disk, nullptr};
  CommonConfig common{"/cache", nullptr};
  ASSERT_EQ(culmo_context_configure(ctx, ContextConfig{&common, &logging, false, false, nullptr,
                                                       nullptr}),
            ConfigurationSuccess);
  char msg[] = "12345";
  const Record record{nullptr, nullptr, 1, INFO, msg, 0, nullptr, nullptr};
  vntlog_log(ctx, record);
  // Before cleanup, drop_if_cleaned_up has no effect, so this record is written like the plain one
  // above it.
  vntlog_log_with_options(ctx, record, LogOptions{true});  // not cleaned up yet: kept
  culmo_context_cleanup(ctx);
  vntlog_log_with_options(ctx, record, LogOptions{true});   // dropped
  vntlog_log_with_options(ctx, record, LogOptions{false});  // kept

  Stat* stats = nullptr;
  uintptr_t count = 0;
  vntlog_get_stats(ctx, &stats, &count);
  ASSERT_EQ(count, 2u);
  // Three of the four records are kept, each with the five-byte message, so written_bytes is 3 × 5
  // = 15; the one logged with drop_if_cleaned_up after cleanup is the single drop.
  EXPECT_EQ(stats[0].log_ts, 3);
  EXPECT_EQ(stats[0].written_bytes, 15);
  EXPECT_EQ(stats[0].records_dropped, 1);
  // Equal to the backup_buffer_size configured above.
  EXPECT_EQ(stats[1].written_bytes, 8192);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&stats[1])[16], 0xFF);
  EXPECT_EQ(stats[1].using_backup_buffer, -1);
  EXPECT_EQ(stats[1].backups_found, 3);
  EXPECT_EQ(stats[1].backups_recovered, 2);
  vntlog_free_stats(stats, count);
  culmo_context_destroy(ctx);
}

TEST_F(BoundTest, ConfigurationWithoutACacheFolderCannotOpenTheDatabase) {
  void* ctx = make_context();
  // Both an absent common block and a common block with an empty cache_dir must fail the same way.
  CommonConfig empty_folder{"", nullptr};
  const ContextConfig cases[] = {
      {nullptr, nullptr, false, false, nullptr, nullptr},
      {&empty_folder, nullptr, false, false, nullptr, nullptr},
  };
  for (const ContextConfig& config : cases) {
    EXPECT_EQ(culmo_context_configure(ctx, config), ConfigurationFailedToOpenDatabase);
  }
  culmo_context_destroy(ctx);
}

TEST_F(BoundTest, HeapUsageAnswersInTheFormAskedFor) {
  HeapStatisticsResult result{};
  // The caller's tag chooses the answer: Success fills the success fields and RetrievalFailed
  // fills retrieval_failed.
  result.tag = Success;
  process_heap_usage(&result);
  EXPECT_EQ(result.tag, Success);
  EXPECT_EQ(result.success.size_in_use, 0x123456789ABCu);
  EXPECT_EQ(result.success.time_to_retrieve_micros, 42u);

  result = HeapStatisticsResult{};
  result.tag = RetrievalFailed;
  process_heap_usage(&result);
  EXPECT_EQ(result.tag, RetrievalFailed);
  EXPECT_EQ(result.retrieval_failed, -22);

  // Any other tag, including 9, which is outside the named values, is answered with
  // NotImplemented. The union is left as it was, which the preset size_in_use of 5 makes visible.
  for (HeapStatisticsResult_Tag asked : {HeapStatisticsResult_Tag{NotImplemented}, 9u}) {
    result = HeapStatisticsResult{};
    result.tag = asked;
    result.success.size_in_use = 5;
    process_heap_usage(&result);
    EXPECT_EQ(result.tag, NotImplemented);
    EXPECT_EQ(result.success.size_in_use, 5u) << "the union is left alone";
  }
}

}  // namespace
}  // namespace vantile_core::bound
