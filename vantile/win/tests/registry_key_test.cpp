/*
 * Tests RegistryKey: create and open under a root with an access mask, the set_text and set_dword
 * writers, read_value for the type and raw bytes, and read_text for decoded UTF-8. Each test works
 * in its own key, named after the process id and the test name, and TearDown deletes that tree in
 * both roots and both registry views. store_raw writes bytes directly through RegSetValueExW, so
 * read_text can be fed types and encodings that the setters would not produce. Failures are
 * reported as DWORD system codes.
 */
#include "vantile/win/registry_key.h"

#include <gtest/gtest.h>

#include <string>

namespace vantile::win {
namespace {

// Both masks include KEY_WOW64_32KEY, so reads and writes use the 32-bit registry view. The last
// test relies on this.
constexpr REGSAM kRead32 = KEY_QUERY_VALUE | KEY_WOW64_32KEY;
constexpr REGSAM kWrite32 = KEY_WRITE | KEY_WOW64_32KEY;

// A key of its own for each test, removed with everything below it.
class RegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\VantileTests\\registry_key_" + std::to_string(::GetCurrentProcessId()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    // Every root and view is tried because tests write under both HKCU and HKLM. Where
    // Software\VantileTests cannot be opened, that combination is simply skipped.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY parent = nullptr;
        if (::RegOpenKeyExW(root, L"Software\\VantileTests", 0, KEY_ALL_ACCESS | view, &parent) ==
            ERROR_SUCCESS) {
          // For a path ending in "\\registry_key_42_TextAndNumberRoundTrip", the leaf is that last
          // segment. Widening it byte by byte works because process ids and test names are ASCII.
          const std::string leaf = path_.substr(path_.rfind('\\') + 1);
          ::RegDeleteTreeW(parent, std::wstring(leaf.begin(), leaf.end()).c_str());
          ::RegCloseKey(parent);
        }
      }
    }
  }

  RegistryKey writable(HKEY root = HKEY_CURRENT_USER) {
    auto key = RegistryKey(root).create(path_, kWrite32);
    EXPECT_TRUE(key.has_value()) << key.error();
    return std::move(*key);
  }
  RegistryKey readable(HKEY root = HKEY_CURRENT_USER) {
    auto key = RegistryKey(root).open(path_, kRead32);
    EXPECT_TRUE(key.has_value()) << key.error();
    return std::move(*key);
  }
  // Stores raw bytes with any type number, as another program could.
  void store_raw(std::string_view name, DWORD type, const void* data, std::size_t size) {
    const std::wstring wide(name.begin(), name.end());
    // writable() creates or opens the test key on each call, so store_raw needs no earlier setup.
    ASSERT_EQ(::RegSetValueExW(writable().get(), wide.c_str(), 0, type,
                               static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }

  std::string path_;
};

TEST_F(RegistryKeyTest, TextAndNumberRoundTrip) {
  const RegistryKey key = writable();
  // The UTF-8 text spells seven characters, including two two-byte letters and a three-byte euro
  // sign.
  ASSERT_TRUE(key.set_text("text", "gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac").has_value());
  ASSERT_TRUE(key.set_dword("number", 0x80010203u).has_value());

  const RegistryKey reader = readable();
  EXPECT_EQ(reader.read_text("text"), "gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac");
  const auto text = reader.read_value("text");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text->data.size(), 8u * 2);  // seven characters and one terminating NUL

  const auto number = reader.read_value("number");
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->type, static_cast<DWORD>(REG_DWORD));
  // REG_DWORD is stored little-endian, so 0x80010203 reads back as 03 02 01 80.
  EXPECT_EQ(number->data, (std::vector<std::uint8_t>{0x03, 0x02, 0x01, 0x80}));
}

TEST_F(RegistryKeyTest, CreateMakesMissingParents) {
  const std::string deep = path_ + "\\a\\b\\c";
  auto key = RegistryKey(HKEY_CURRENT_USER).create(deep, kWrite32);
  ASSERT_TRUE(key.has_value()) << key.error();
  ASSERT_TRUE(key->set_text("v", "x").has_value());
  // Opening the intermediate key shows that create built each missing parent.
  EXPECT_TRUE(RegistryKey(HKEY_CURRENT_USER).open(path_ + "\\a\\b", kRead32).has_value());
}

TEST_F(RegistryKeyTest, ValueLongerThanTheFirstBufferIsReadWhole) {
  std::string long_text;
  // The loop appends "0,1,2,..." until the text reaches 5000 characters. All of it is ASCII, so
  // each character is one UTF-16 unit.
  for (int i = 0; long_text.size() < 5000; ++i) long_text += std::to_string(i) + ",";
  ASSERT_TRUE(writable().set_text("long", long_text).has_value());
  EXPECT_EQ(readable().read_text("long"), long_text);
  // For example, 5000 characters give (5000 + 1) * 2 = 10002 bytes, including the terminating NUL.
  EXPECT_EQ(readable().read_value("long")->data.size(), (long_text.size() + 1) * 2);
}

TEST_F(RegistryKeyTest, StoredTextIsDecodedByItsType) {
  const struct {
    const char* name;
    DWORD type;
    std::u16string data;
    std::string text;
  } kCases[] = {
      {"trailing_nuls", REG_SZ, std::u16string(u"abc\0\0\0", 6), "abc"},
      {"empty", REG_SZ, u"", ""},
      {"only_nul", REG_SZ, std::u16string(1, u'\0'), ""},
      {"inner_nul_kept", REG_SZ, std::u16string(u"a\0b\0", 4), std::string("a\0b", 3)},
      {"expand_not_expanded", REG_EXPAND_SZ, std::u16string(u"%TEMP%\\x\0", 9), "%TEMP%\\x"},
      {"multi", REG_MULTI_SZ, std::u16string(u"a\0b\0\0", 5), "a\nb"},
      {"multi_empty", REG_MULTI_SZ, std::u16string(u"\0", 1), ""},
      {"lone_surrogate", REG_SZ, std::u16string{u'x', char16_t(0xD800), u'y', 0}, "x\xef\xbf\xbdy"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The size is in bytes, two per UTF-16 unit, and the NULs are stored exactly as given. So
    // "trailing_nuls" stores 12 bytes, and read_text drops only the trailing NULs while keeping
    // inner ones. A lone surrogate becomes EF BF BD (U+FFFD), and REG_MULTI_SZ entries are joined
    // with '\n'.
    store_raw(c.name, c.type, c.data.data(), c.data.size() * 2);
    EXPECT_EQ(readable().read_text(c.name), c.text);
  }
}

TEST_F(RegistryKeyTest, OddTrailingByteIsDropped) {
  // The bytes are "ok" in UTF-16 plus one stray byte, which does not form a whole code unit.
  const char bytes[] = {'o', 0, 'k', 0, 'x'};
  store_raw("odd", REG_SZ, bytes, sizeof bytes);
  EXPECT_EQ(readable().read_text("odd"), "ok");
}

TEST_F(RegistryKeyTest, OtherTypesAreNotText) {
  const std::uint32_t number = 1;
  store_raw("dword", REG_DWORD, &number, sizeof number);
  store_raw("binary", REG_BINARY, "ab", 2);
  store_raw("none", REG_NONE, "", 0);
  for (const char* name : {"dword", "binary", "none"}) {
    SCOPED_TRACE(name);
    // Numeric, binary and untyped values are rejected by read_text with ERROR_BAD_FILE_TYPE rather
    // than being decoded.
    EXPECT_EQ(readable().read_text(name), std::unexpected(DWORD{ERROR_BAD_FILE_TYPE}));
  }
}

TEST_F(RegistryKeyTest, UnknownTypeNumbersAreRefused) {
  store_raw("qword", REG_QWORD, "12345678", 8);
  store_raw("type12", 12, "ab", 2);
  EXPECT_TRUE(readable().read_value("qword").has_value());
  // read_value accepts REG_QWORD but refuses type number 12 with ERROR_BAD_FILE_TYPE.
  EXPECT_EQ(readable().read_value("type12"), std::unexpected(DWORD{ERROR_BAD_FILE_TYPE}));
}

TEST_F(RegistryKeyTest, MissingKeyAndValueReportTheSystemError) {
  EXPECT_EQ(RegistryKey(HKEY_CURRENT_USER).open(path_ + "\\absent", kRead32).error(),
            DWORD{ERROR_FILE_NOT_FOUND});
  // Creating the key first means the following error comes from the missing value, not from a
  // missing key.
  writable();
  EXPECT_EQ(readable().read_value("absent").error(), DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(RegistryKeyTest, WritesLandInThe32BitViewOfTheMachineSoftwareHive) {
  ASSERT_TRUE(writable(HKEY_LOCAL_MACHINE).set_text("view", "32").has_value());
  EXPECT_EQ(readable(HKEY_LOCAL_MACHINE).read_text("view"), "32");

  // For example, "Software\\VantileTests\\x" becomes "Software\\Wow6432Node\\VantileTests\\x".
  // This is the 32-bit view's key as seen from the 64-bit view.
  const std::string redirected = "Software\\Wow6432Node" + path_.substr(std::string("Software").size());
  auto through_node = RegistryKey(HKEY_LOCAL_MACHINE).open(redirected, KEY_QUERY_VALUE | KEY_WOW64_64KEY);
  ASSERT_TRUE(through_node.has_value()) << through_node.error();
  EXPECT_EQ(through_node->read_text("view"), "32");

  // The 64-bit view has no key at the plain path, which shows the write went only to the 32-bit
  // view.
  EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE).open(path_, KEY_QUERY_VALUE | KEY_WOW64_64KEY).error(),
            DWORD{ERROR_FILE_NOT_FOUND});
}

}  // namespace
}  // namespace vantile::win
