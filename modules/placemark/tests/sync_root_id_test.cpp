// How the walks read sync root ids: which are the client's, which carry a
// suffix, which part names the user, and which texts it holds as tokens.

#include "modules/placemark/sync_root_id.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace placemark {
namespace {

struct ClassifyCase {
  std::wstring id;
  bool include_mounted;
  std::optional<SyncRootIdKind> kind;
};

class ClassifySyncRootId : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifySyncRootId, GivesTheKindOrNone) {
  const ClassifyCase& c = GetParam();
  EXPECT_EQ(classify_sync_root_id(c.id, c.include_mounted), c.kind);
}

constexpr auto kPlain = SyncRootIdKind::Plain;
constexpr auto kSuffixed = SyncRootIdKind::Suffixed;

INSTANTIATE_TEST_SUITE_P(
    Ids, ClassifySyncRootId,
    testing::Values(
        ClassifyCase{L"Vantile!u1!personal", false, kSuffixed},
        ClassifyCase{L"Vantile!u1!business", false, kSuffixed},
        ClassifyCase{L"Vantile!u1!a1", false, kPlain},
        ClassifyCase{L"Vantile!u1!mounted_x", false, kPlain},
        ClassifyCase{L"Vantile!u1!mounted_x", true, kSuffixed},
        // "mounted_" counts only at the start of the last part.
        ClassifyCase{L"Vantile!u1!x_mounted_x", true, kPlain},
        ClassifyCase{L"Vantile!mounted_u1!a1", true, kPlain},
        // Without a "!" the id has no last part of its own.
        ClassifyCase{L"Vantile", true, kPlain},
        ClassifyCase{L"Vantile!", false, kPlain},
        ClassifyCase{L"Vantile!personal", false, kSuffixed},
        // The suffixes and the product word are case-sensitive.
        ClassifyCase{L"Vantile!u1!Personal", false, kPlain},
        ClassifyCase{L"vantile!u1!personal", false, std::nullopt},
        ClassifyCase{L"Other!u1!personal", false, std::nullopt},
        ClassifyCase{L"VantileX!u1!a1", false, std::nullopt},
        ClassifyCase{L"Vantil", false, std::nullopt},
        ClassifyCase{L"", false, std::nullopt},
        ClassifyCase{L"!Vantile!personal", false, std::nullopt}));

struct UserPartCase {
  std::wstring id;
  std::wstring user_part;
};

class SyncRootIdUserPart : public testing::TestWithParam<UserPartCase> {};

TEST_P(SyncRootIdUserPart, IsBetweenTheFirstAndTheLastSeparator) {
  EXPECT_EQ(sync_root_id_user_part(GetParam().id), GetParam().user_part);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, SyncRootIdUserPart,
    testing::Values(UserPartCase{L"Vantile!u1!a1", L"u1"},
                    UserPartCase{L"Vantile!u1", L"u1"},
                    UserPartCase{L"Vantile", L"Vantile"},
                    UserPartCase{L"Vantile!", L""},
                    UserPartCase{L"Vantile!!a1", L""},
                    UserPartCase{L"Vantile!S-1-5-21-1!x!a1", L"S-1-5-21-1!x"},
                    UserPartCase{L"", L""}));

struct ContainsCase {
  std::wstring id;
  std::wstring text;
  bool contained;
};

class SyncRootIdContainsToken : public testing::TestWithParam<ContainsCase> {};

TEST_P(SyncRootIdContainsToken, OnlyWhereNoLetterOrDigitAdjoins) {
  EXPECT_EQ(sync_root_id_contains_token(GetParam().id, GetParam().text), GetParam().contained);
}

constexpr const wchar_t* kSid1104 = L"S-1-5-21-1004336348-1177238915-682003330-1104";
constexpr const wchar_t* kSid11045 = L"S-1-5-21-1004336348-1177238915-682003330-11045";

INSTANTIATE_TEST_SUITE_P(
    Ids, SyncRootIdContainsToken,
    testing::Values(
        ContainsCase{L"Vantile!u1!a1", L"u1", true},
        ContainsCase{L"Vantile!u1!a1", L"a1", true},
        ContainsCase{L"Vantile!u1!a1", L"Vantile", true},
        ContainsCase{L"Vantile!u1!a1", L"Vantile!u1!a1", true},
        ContainsCase{L"Vantile!u1!a1", L"u1!a1", true},
        ContainsCase{L"Vantile", L"Vantile", true},
        // Users whose SIDs begin alike, accounts whose ids do.
        ContainsCase{std::wstring(L"Vantile!") + kSid11045 + L"!a1", kSid1104, false},
        ContainsCase{std::wstring(L"Vantile!") + kSid1104 + L"!a1", kSid1104, true},
        ContainsCase{std::wstring(L"Vantile!") + kSid1104 + L"!a1", kSid11045, false},
        ContainsCase{L"Vantile!u1!a10", L"a1", false},
        ContainsCase{L"Vantile!u1!xa1", L"a1", false},
        ContainsCase{L"Vantile!xu1!a1x", L"u1", false},
        ContainsCase{L"Vantile!u1!a1", L"1!a", false},
        ContainsCase{L"Vantile!u1!a1", L"antile", false},
        // Any character but an ASCII letter or digit bounds a token, so an
        // account's mounted root holds the account's id.
        ContainsCase{L"Vantile!u1!mounted_a1", L"a1", true},
        ContainsCase{L"Vantile!u1!mounted_a10", L"a1", false},
        ContainsCase{L"Vantile!u1!a1-b", L"a1", true},
        ContainsCase{L"Vantile!u1!b.a1", L"a1", true},
        ContainsCase{L"Vantile!u1!a1 b", L"a1", true},
        ContainsCase{L"Vantile!u1!\u00e9a1", L"a1", true},
        ContainsCase{L"Vantile!u1!Za1", L"a1", false},
        ContainsCase{L"Vantile!u1!a1z", L"a1", false},
        ContainsCase{L"Vantile!u1!9a1", L"a1", false},
        // A text that begins with a separator still needs a neighbour that
        // is no letter or digit.
        ContainsCase{L"Vantile!u1!a1", L"!a1", false},
        ContainsCase{L"Vantile!u1!x_a1", L"_a1", false},
        ContainsCase{L"Vantile!u1!_a1", L"_a1", true},
        ContainsCase{L"Vantile!u1!mounted_a1", L"_a1", false},
        ContainsCase{L"Vantile!u1!mounted_a1", L"mounted_a1", true},
        // A later occurrence counts when an earlier one is not a token.
        ContainsCase{L"Vantile!u11!u1", L"u1", true},
        ContainsCase{L"Vantile!u1x!u1", L"u1", true},
        ContainsCase{L"Vantile!xu1!u1x!mounted_u1", L"u1", true},
        ContainsCase{L"Vantile!xu!u!u", L"u!u", true},
        ContainsCase{L"Vantile!xu!u", L"u!u", false},
        ContainsCase{L"Vantile!aa_aax", L"aa_aa", false},
        ContainsCase{L"Vantile!xaa_aa", L"aa_aa", false},
        ContainsCase{L"Vantile!xaa_aa_aa", L"aa_aa", true},
        // Case-sensitive; the empty text is in every id, even an empty one.
        ContainsCase{L"Vantile!u1!a1", L"U1", false},
        ContainsCase{L"Vantile!u1!a1", L"", true},
        ContainsCase{L"", L"", true},
        ContainsCase{L"", L"u1", false},
        ContainsCase{L"u1", L"Vantile!u1", false},
        ContainsCase{L"Vantile!!a1", L"", true}));

}  // namespace
}  // namespace placemark
