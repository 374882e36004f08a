// Runs against the real registry: every test works in a key of its own under
// HKEY_CURRENT_USER\Software and removes it afterwards. Calls go through a
// recording RegistryApi that forwards to advapi32, so the tests can also see
// exactly what the module hands to the registry.
#include "../registry_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ostrel {

// Shows kind and bytes (escaped) when a comparison fails.
void PrintTo(const RegistryValue& value, std::ostream* os);

}  // namespace ostrel

namespace {

using namespace std::literals;
using ostrel::RegistryApi;
using ostrel::RegistryValue;

std::string escaped(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xf];
        }
    }
    return out;
}

RegistryValue textValue(std::string_view text) { return RegistryValue::makeText(std::string(text)); }
RegistryValue numberValue(std::int32_t number) { return RegistryValue::makeNumber(number); }

// Pre-filled into values the module must leave alone.
const RegistryValue kSentinel = numberValue(static_cast<std::int32_t>(0xdeadbeefu));
constexpr std::string_view kSentinelBytes = "\xef\xbe\xad\xde"sv;

// What RegQueryValueExA reports for a value.
using Stored = testing_support::RawValue;

std::optional<std::string> copyOf(const char* s) {
    if (s == nullptr) return std::nullopt;
    return std::string(s);
}

// ---------------------------------------------------------------------------
// Recording seam

struct OpenCall {
    HKEY root;
    std::optional<std::string> path;
    DWORD options;
    REGSAM access;
    HKEY handleOnEntry;
    LONG status;
    HKEY result;
};

struct CreateCall {
    HKEY root;
    std::optional<std::string> path;
    DWORD reserved;
    bool classIsNull;
    DWORD options;
    REGSAM access;
    bool securityIsNull;
    bool dispositionGiven;
    HKEY handleOnEntry;
    LONG status;
    HKEY result;
};

struct QueryCall {
    HKEY key;
    std::optional<std::string> name;
    bool reservedIsNull;
    bool dataIsNull;
    DWORD offered;            // *count on entry
    std::string dataOnEntry;  // the `offered` bytes the module handed over
    LONG status;
    DWORD returned;  // *count on return
};

struct SetCall {
    HKEY key;
    std::optional<std::string> name;
    DWORD reserved;
    DWORD type;
    std::string bytes;                  // the `size` bytes given
    std::optional<char> byteAfterText;  // for REG_SZ: the byte the registry peeks at
};

struct NamedCall {
    HKEY key;
    std::optional<std::string> name;
};

struct Recorder {
    std::vector<OpenCall> opens;
    std::vector<CreateCall> creates;
    std::vector<HKEY> closes;
    std::vector<QueryCall> queries;
    std::vector<SetCall> sets;
    std::vector<NamedCall> keyDeletions;
    std::vector<NamedCall> valueDeletions;

    std::vector<HKEY> live;         // obtained by the module and not yet closed
    std::vector<HKEY> strayCloses;  // closes of anything else

    // An empty path on a predefined root gives back the root itself, which is
    // nobody's to close; anything else that succeeds is a handle to close.
    void obtained(LONG status, HKEY root, HKEY key) {
        if (status == ERROR_SUCCESS && key != root) live.push_back(key);
    }

    // Run around the query with the given index (0 is the size probe).
    std::function<void(std::size_t index)> beforeQuery;
    std::function<void(std::size_t index, BYTE* data, DWORD offered, LONG& status, DWORD& count)> afterQuery;
};

Recorder* g_recorder = nullptr;

LONG WINAPI recordOpen(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY out) {
    OpenCall call{root, copyOf(path), options, access, *out, 0, nullptr};
    call.status = RegOpenKeyExA(root, path, options, access, out);
    call.result = *out;
    g_recorder->obtained(call.status, root, call.result);
    g_recorder->opens.push_back(call);
    return call.status;
}

LONG WINAPI recordCreate(HKEY root, LPCSTR path, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                         LPSECURITY_ATTRIBUTES security, PHKEY out, LPDWORD disposition) {
    CreateCall call{root,
                    copyOf(path),
                    reserved,
                    keyClass == nullptr,
                    options,
                    access,
                    security == nullptr,
                    disposition != nullptr,
                    *out,
                    0,
                    nullptr};
    call.status = RegCreateKeyExA(root, path, reserved, keyClass, options, access, security, out, disposition);
    call.result = *out;
    g_recorder->obtained(call.status, root, call.result);
    g_recorder->creates.push_back(call);
    return call.status;
}

LONG WINAPI recordClose(HKEY key) {
    Recorder& r = *g_recorder;
    r.closes.push_back(key);
    const auto found = std::find(r.live.begin(), r.live.end(), key);
    if (found == r.live.end()) {
        r.strayCloses.push_back(key);
        // Not forwarded: closing a handle it does not own could close the
        // test's own scratch key.
        return ERROR_INVALID_HANDLE;
    }
    r.live.erase(found);
    return RegCloseKey(key);
}

LONG WINAPI recordQuery(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD count) {
    Recorder& r = *g_recorder;
    const std::size_t index = r.queries.size();
    QueryCall call{key, copyOf(name), reserved == nullptr, data == nullptr, *count, {}, 0, 0};
    if (data != nullptr) call.dataOnEntry.assign(reinterpret_cast<const char*>(data), *count);
    if (r.beforeQuery) r.beforeQuery(index);
    LONG status = RegQueryValueExA(key, name, reserved, type, data, count);
    if (r.afterQuery) r.afterQuery(index, data, call.offered, status, *count);
    call.status = status;
    call.returned = *count;
    r.queries.push_back(call);
    return status;
}

LONG WINAPI recordSet(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    SetCall call{key,         copyOf(name), reserved, type, std::string(reinterpret_cast<const char*>(data), size),
                 std::nullopt};
    // RegSetValueExA itself reads this byte for string types, so reading it
    // here is no less safe than the call being recorded.
    if (type == REG_SZ) call.byteAfterText = static_cast<char>(data[size]);
    g_recorder->sets.push_back(call);
    return RegSetValueExA(key, name, reserved, type, data, size);
}

LONG WINAPI recordDeleteKey(HKEY root, LPCSTR path) {
    g_recorder->keyDeletions.push_back({root, copyOf(path)});
    return RegDeleteKeyA(root, path);
}

LONG WINAPI recordDeleteValue(HKEY key, LPCSTR name) {
    g_recorder->valueDeletions.push_back({key, copyOf(name)});
    return RegDeleteValueA(key, name);
}

RegistryApi recordingApi() {
    RegistryApi api;
    api.openKey = &recordOpen;
    api.createKey = &recordCreate;
    api.closeKey = &recordClose;
    api.queryValue = &recordQuery;
    api.setValue = &recordSet;
    api.deleteKey = &recordDeleteKey;
    api.deleteValue = &recordDeleteValue;
    return api;
}

// ---------------------------------------------------------------------------
// Scratch key fixture

class ScratchKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        static unsigned serial = 0;
        keyPath = "Software\\ostrel-test-registry-access-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount()) + "-" + std::to_string(++serial);
        DWORD disposition = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &scratch, &disposition));
        // A key that already existed is not ours to delete in TearDown.
        ownsKey = disposition == REG_CREATED_NEW_KEY;
        ASSERT_TRUE(ownsKey) << keyPath << " already existed";
        g_recorder = &recorder;
    }

    void TearDown() override {
        g_recorder = nullptr;
        expectEveryHandleClosedOnce();
        if (scratch != nullptr) RegCloseKey(scratch);
        if (ownsKey) {
            EXPECT_EQ(ERROR_SUCCESS, testing_support::deleteTree(HKEY_CURRENT_USER, keyPath));
        }
    }

    // Every handle the module obtained must be closed, once, and it must
    // close nothing else (a predefined root above all). Handle values are
    // recycled, so this follows the calls in order rather than counting.
    void expectEveryHandleClosedOnce() const {
        EXPECT_TRUE(recorder.live.empty()) << "left open: " << recorder.live.size();
        for (const HKEY h : recorder.strayCloses) ADD_FAILURE() << "closed a handle it did not own: " << h;
    }

    std::string sub(std::string_view child) const { return keyPath + "\\" + std::string(child); }

    static LONG storeRaw(HKEY key, const char* name, DWORD type, std::string_view bytes) {
        return testing_support::storeExact(key, name, type, bytes);
    }

    void store(const char* name, DWORD type, std::string_view bytes) {
        ASSERT_EQ(ERROR_SUCCESS, storeRaw(scratch, name, type, bytes));
        // Guard against testing something other than intended.
        ASSERT_EQ(fetch(name), (Stored{type, std::string(bytes)}));
    }

    std::optional<Stored> fetch(const char* name, HKEY key = nullptr) const {
        return testing_support::fetchExact(key == nullptr ? scratch : key, name);
    }

    static bool keyExists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    std::string keyPath;
    HKEY scratch = nullptr;
    bool ownsKey = false;
    Recorder recorder;
    const RegistryApi recording = recordingApi();
};

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.label;
}

// ---------------------------------------------------------------------------
// RegistryValue

TEST(RegistryValueTest, ReportsItsKindAndOnlyReadsAsThatKind) {
    struct Row {
        RegistryValue value;
        RegistryValue::Kind kind;
        std::optional<std::string_view> text;
        std::optional<std::int32_t> number;
    };
    const Row rows[] = {
        {RegistryValue(), RegistryValue::Kind::Empty, std::nullopt, std::nullopt},
        {textValue(""), RegistryValue::Kind::Text, ""sv, std::nullopt},
        {textValue("a\0b\0"sv), RegistryValue::Kind::Text, "a\0b\0"sv, std::nullopt},
        {textValue("12"), RegistryValue::Kind::Text, "12"sv, std::nullopt},
        {numberValue(0), RegistryValue::Kind::Number, std::nullopt, 0},
        {numberValue(-1), RegistryValue::Kind::Number, std::nullopt, -1},
        {numberValue(std::numeric_limits<std::int32_t>::min()), RegistryValue::Kind::Number, std::nullopt,
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.value));
        EXPECT_EQ(row.kind, row.value.kind());
        EXPECT_EQ(row.kind == RegistryValue::Kind::Empty, row.value.isEmpty());
        EXPECT_EQ(row.kind == RegistryValue::Kind::Text, row.value.isText());
        EXPECT_EQ(row.kind == RegistryValue::Kind::Number, row.value.isNumber());
        EXPECT_EQ(row.text, row.value.text());
        EXPECT_EQ(row.number, row.value.number());
        const auto visited = row.value.visit([](const auto& held) -> RegistryValue::Kind {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>)
                return RegistryValue::Kind::Text;
            else if constexpr (std::is_same_v<Held, std::int32_t>)
                return RegistryValue::Kind::Number;
            else
                return RegistryValue::Kind::Empty;
        });
        EXPECT_EQ(row.kind, visited);
    }
}

TEST(RegistryValueTest, EqualityTakesKindAndEveryByteIntoAccount) {
    EXPECT_EQ(textValue("a\0b"sv), textValue("a\0b"sv));
    EXPECT_NE(textValue("a\0b"sv), textValue("a\0c"sv));
    EXPECT_NE(textValue("a"sv), textValue("a\0"sv));
    EXPECT_NE(textValue(""), RegistryValue());
    EXPECT_NE(textValue("1"), numberValue(1));
    EXPECT_NE(numberValue(0), RegistryValue());
    EXPECT_EQ(RegistryValue(), RegistryValue());
}

TEST(RegistryRootTest, RecognisesPredefinedRootsOnly) {
    for (const HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
                            HKEY_CURRENT_CONFIG, HKEY_DYN_DATA, HKEY_CURRENT_USER_LOCAL_SETTINGS, HKEY_PERFORMANCE_TEXT,
                            HKEY_PERFORMANCE_NLSTEXT})
        EXPECT_TRUE(ostrel::isPredefinedRoot(root)) << root;

    HKEY opened = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &opened));
    EXPECT_FALSE(ostrel::isPredefinedRoot(opened));
    RegCloseKey(opened);
    EXPECT_FALSE(ostrel::isPredefinedRoot(nullptr));
}

// ---------------------------------------------------------------------------
// Reading stored values

struct ReadCase {
    const char* label;
    DWORD type;
    std::string_view stored;
    LONG status;
    std::optional<RegistryValue> result;   // nullopt: the value is left as it was
    std::vector<DWORD> offeredAfterProbe;  // sizes of the reads following the probe
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class ReadValueTest : public ScratchKeyTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadValueTest, ReturnsStoredBytesOrLeavesValueAlone) {
    const ReadCase& c = GetParam();
    store("v", c.type, c.stored);

    RegistryValue value = kSentinel;
    EXPECT_EQ(c.status, ostrel::ReadValueFromKey(scratch, "v", value, recording));
    EXPECT_EQ(c.result.value_or(kSentinel), value);

    ASSERT_EQ(1 + c.offeredAfterProbe.size(), recorder.queries.size());
    const QueryCall& probe = recorder.queries[0];
    EXPECT_EQ(scratch, probe.key);
    EXPECT_EQ("v"s, probe.name);
    EXPECT_TRUE(probe.reservedIsNull);
    EXPECT_TRUE(probe.dataIsNull);
    for (std::size_t i = 0; i < c.offeredAfterProbe.size(); ++i) {
        const QueryCall& read = recorder.queries[1 + i];
        SCOPED_TRACE("read " + std::to_string(i));
        EXPECT_EQ("v"s, read.name);
        EXPECT_TRUE(read.reservedIsNull);
        EXPECT_FALSE(read.dataIsNull);
        EXPECT_EQ(c.offeredAfterProbe[i], read.offered);
        EXPECT_EQ(std::string(read.offered, '\0'), read.dataOnEntry);
    }

    // Through a key of its own the failures all come out as empty.
    EXPECT_EQ(c.status == ERROR_SUCCESS ? *c.result : RegistryValue(),
              ostrel::ReadValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "v", recording));
}

const ReadCase kReadCases[] = {
    {"TextWithTerminator", REG_SZ, "abc\0"sv, ERROR_SUCCESS, textValue("abc\0"sv), {4}},
    {"TextWithoutTerminator", REG_SZ, "abc"sv, ERROR_SUCCESS, textValue("abc"sv), {3}},
    {"TextWithEmbeddedNul", REG_SZ, "a\0b"sv, ERROR_SUCCESS, textValue("a\0b"sv), {3}},
    {"TextOfZeroBytes", REG_SZ, ""sv, ERROR_SUCCESS, textValue(""sv), {0}},
    {"TextOfLoneNul", REG_SZ, "\0"sv, ERROR_SUCCESS, textValue("\0"sv), {1}},
    {"NumberWithAllBitsSet", REG_DWORD, "\xff\xff\xff\xff"sv, ERROR_SUCCESS, numberValue(-1), {4}},
    {"NumberIsLittleEndian", REG_DWORD, "\x78\x56\x34\x12"sv, ERROR_SUCCESS, numberValue(0x12345678), {4}},
    {"MostNegativeNumber",
     REG_DWORD,
     "\x00\x00\x00\x80"sv,
     ERROR_SUCCESS,
     numberValue(std::numeric_limits<std::int32_t>::min()),
     {4}},
    // Malformed REG_DWORDs: a short one fills the low bytes, a long one is
    // refused by the registry because only 4 bytes are offered.
    {"ShortNumber", REG_DWORD, "\x34\x12"sv, ERROR_SUCCESS, numberValue(0x1234), {2}},
    {"OverlongNumber", REG_DWORD, "\x01\x02\x03\x04\x05\x06\x07\x08"sv, ERROR_MORE_DATA, std::nullopt, {4}},
    {"Binary", REG_BINARY, "abc"sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
    {"ExpandableText", REG_EXPAND_SZ, "%TEMP%\0"sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
    {"MultiText", REG_MULTI_SZ, "a\0b\0\0"sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
    {"BigEndianNumber", REG_DWORD_BIG_ENDIAN, "\x00\x00\x00\x01"sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
    {"Qword", REG_QWORD, "\x01\x00\x00\x00\x00\x00\x00\x00"sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
    {"NoType", REG_NONE, ""sv, ostrel::kUnsupportedValueType, std::nullopt, {}},
};

INSTANTIATE_TEST_SUITE_P(Stored, ReadValueTest, ::testing::ValuesIn(kReadCases), caseName<ReadCase>);

TEST(ReadValueConstantsTest, UnsupportedTypeIsAFailure) {
    EXPECT_NE(ERROR_SUCCESS, ostrel::kUnsupportedValueType);
    EXPECT_NE(ERROR_SUCCESS, ostrel::kNotANumber);
}

using ReadFailureTest = ScratchKeyTest;

TEST_F(ReadFailureTest, MissingValueReportsNotFoundAndLeavesValueAlone) {
    store("other", REG_SZ, "x\0"sv);
    RegistryValue value = kSentinel;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ostrel::ReadValueFromKey(scratch, "v", value, recording));
    EXPECT_EQ(kSentinel, value);
    EXPECT_EQ(1u, recorder.queries.size()) << "nothing to read after a failed probe";

    EXPECT_EQ(RegistryValue(), ostrel::ReadValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "v", recording));
}

TEST_F(ReadFailureTest, KeyThatCannotBeOpenedGivesEmptyAndClosesNothing) {
    EXPECT_EQ(RegistryValue(), ostrel::ReadValueAt(HKEY_CURRENT_USER, sub("missing").c_str(), "v", recording));
    ASSERT_EQ(1u, recorder.opens.size());
    EXPECT_NE(ERROR_SUCCESS, recorder.opens[0].status);
    EXPECT_TRUE(recorder.closes.empty());

    // The read is still attempted, on the null handle, and fails harmlessly.
    RegistryValue value = kSentinel;
    EXPECT_EQ(ERROR_INVALID_HANDLE, ostrel::ReadValueFromKey(nullptr, "v", value, recording));
    EXPECT_EQ(kSentinel, value);
}

// Memory running out for the value, once the probe has found it, is a
// failure like any other unreadable value: empty, and never a success.
TEST_F(ReadFailureTest, MemoryRunningOutForTheValueGivesEmptyAndAFailure) {
    for (const DWORD type : {DWORD{REG_SZ}, DWORD{REG_DWORD}}) {
        SCOPED_TRACE(type);
        store("v", type, "\x01\x00\x00\x00"sv);
        recorder.afterQuery = [](std::size_t index, BYTE*, DWORD, LONG& status, DWORD&) {
            if (index == 0 && status == ERROR_SUCCESS) throw std::bad_alloc();
        };
        RegistryValue value = kSentinel;
        EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, ostrel::ReadValueFromKey(scratch, "v", value, recording));
        EXPECT_EQ(RegistryValue(), value);
        EXPECT_EQ(RegistryValue(), ostrel::ReadValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "v", recording));
        recorder.afterQuery = nullptr;
        recorder.queries.clear();
    }
}

TEST_F(ReadFailureTest, DefaultValueIsReadByEmptyOrNullName) {
    store("", REG_SZ, "dflt"sv);
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        RegistryValue value;
        EXPECT_EQ(ERROR_SUCCESS, ostrel::ReadValueFromKey(scratch, name, value, recording));
        EXPECT_EQ(textValue("dflt"), value);
    }
}

// ---------------------------------------------------------------------------
// A value changing between the size probe and the read

enum class Meddle {
    None,
    ScribbleBeyondCount,  // fill the offered bytes past the returned count with 0xbd
    OverstateCount,       // report success with a count larger than was offered
};

struct RaceCase {
    const char* label;
    DWORD type;
    std::string_view before;
    DWORD newType;
    std::string_view after;
    Meddle meddle;
    LONG status;
    std::optional<RegistryValue> result;  // nullopt: left as it was
    DWORD offered;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.label; }

class ValueChangesDuringReadTest : public ScratchKeyTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ValueChangesDuringReadTest, StaysWithinTheProbedBuffer) {
    const RaceCase& c = GetParam();
    store("v", c.type, c.before);

    recorder.beforeQuery = [&](std::size_t index) {
        if (index == 1) {
            EXPECT_EQ(ERROR_SUCCESS, storeRaw(scratch, "v", c.newType, c.after));
        }
    };
    recorder.afterQuery = [&](std::size_t index, BYTE* data, DWORD offered, LONG& status, DWORD& count) {
        if (index != 1 || status != ERROR_SUCCESS) return;
        if (c.meddle == Meddle::ScribbleBeyondCount) std::fill(data + count, data + offered, BYTE{0xbd});
        if (c.meddle == Meddle::OverstateCount) count = offered + 100;
    };

    RegistryValue value = kSentinel;
    EXPECT_EQ(c.status, ostrel::ReadValueFromKey(scratch, "v", value, recording));
    EXPECT_EQ(c.result.value_or(kSentinel), value);
    ASSERT_EQ(2u, recorder.queries.size());
    EXPECT_EQ(c.offered, recorder.queries[1].offered);
    EXPECT_FALSE(recorder.queries[1].dataIsNull);
}

const RaceCase kRaceCases[] = {
    {"TextGrew", REG_SZ, "abc\0"sv, REG_SZ, "abcdefgh\0"sv, Meddle::None, ERROR_MORE_DATA, RegistryValue(), 4},
    // Only a real buffer keeps this from turning into a successful second probe.
    {"TextGrewFromNothing", REG_SZ, ""sv, REG_SZ, "abc\0"sv, Meddle::None, ERROR_MORE_DATA, RegistryValue(), 0},
    {"TextShrank", REG_SZ, "abcdefgh\0"sv, REG_SZ, "xy\0"sv, Meddle::ScribbleBeyondCount, ERROR_SUCCESS,
     textValue("xy\0"sv), 9},
    {"TextShrankWithoutTerminator", REG_SZ, "abcdefgh"sv, REG_SZ, "xy"sv, Meddle::ScribbleBeyondCount, ERROR_SUCCESS,
     textValue("xy"sv), 8},
    {"RegistryOverstatesCount", REG_SZ, "abc\0"sv, REG_SZ, "abc\0"sv, Meddle::OverstateCount, ERROR_SUCCESS,
     textValue("abc\0"sv), 4},
    {"NumberGrew", REG_DWORD, "\x01\x00\x00\x00"sv, REG_BINARY, "\x01\x02\x03\x04\x05\x06\x07\x08"sv, Meddle::None,
     ERROR_MORE_DATA, std::nullopt, 4},
};

INSTANTIATE_TEST_SUITE_P(BetweenProbeAndRead, ValueChangesDuringReadTest, ::testing::ValuesIn(kRaceCases),
                         caseName<RaceCase>);

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* label;
    DWORD type;
    RegistryValue value;
    LONG status;
    std::optional<Stored> stored;  // nullopt: nothing is written
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class WriteValueTest : public ScratchKeyTest, public ::testing::WithParamInterface<WriteCase> {
protected:
    std::optional<Stored> expected() const {
        return GetParam().stored.value_or(Stored{REG_DWORD, std::string(kSentinelBytes)});
    }
};

TEST_P(WriteValueTest, StoresExactlyTheTextOrNumber) {
    const WriteCase& c = GetParam();
    store("w", REG_DWORD, kSentinelBytes);

    EXPECT_EQ(c.status, ostrel::WriteValueToKey(scratch, "w", c.type, c.value, recording));
    EXPECT_EQ(expected(), fetch("w"));

    ASSERT_EQ(c.stored ? 1u : 0u, recorder.sets.size());
    if (!c.stored) return;
    const SetCall& set = recorder.sets[0];
    EXPECT_EQ(scratch, set.key);
    EXPECT_EQ("w"s, set.name);
    EXPECT_EQ(0u, set.reserved);
    EXPECT_EQ(c.type, set.type);
    EXPECT_EQ(c.stored->bytes, set.bytes) << "size " << set.bytes.size();
    if (c.type == REG_SZ) {
        ASSERT_TRUE(set.byteAfterText.has_value());
        EXPECT_NE('\0', *set.byteAfterText) << "the registry would add a terminator";
    }
}

TEST_P(WriteValueTest, StoresTheSameThroughAPath) {
    const WriteCase& c = GetParam();
    store("w", REG_DWORD, kSentinelBytes);

    ostrel::WriteValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "w", c.value, c.type, recording);
    EXPECT_EQ(expected(), fetch("w"));
    ASSERT_EQ(1u, recorder.opens.size());
    for (const SetCall& set : recorder.sets) EXPECT_EQ(recorder.opens[0].result, set.key);
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

const WriteCase kWriteCases[] = {
    {"ThreeCharText", REG_SZ, textValue("abc"), ERROR_SUCCESS, Stored{REG_SZ, "abc"}},
    {"TextOfZeroBytes", REG_SZ, textValue(""), ERROR_SUCCESS, Stored{REG_SZ, ""}},
    {"TextEndingInNul", REG_SZ, textValue("ab\0"sv), ERROR_SUCCESS, Stored{REG_SZ, "ab\0"s}},
    {"TextWithEmbeddedNul", REG_SZ, textValue("a\0b"sv), ERROR_SUCCESS, Stored{REG_SZ, "a\0b"s}},
    {"NumberAsText", REG_SZ, numberValue(-1), ERROR_SUCCESS, Stored{REG_SZ, "-1"}},
    {"MostNegativeNumberAsText", REG_SZ, numberValue(kMin), ERROR_SUCCESS, Stored{REG_SZ, "-2147483648"}},
    {"EmptyAsText", REG_SZ, RegistryValue(), ERROR_SUCCESS, Stored{REG_SZ, ""}},

    {"NumberWithAllBitsSet", REG_DWORD, numberValue(-1), ERROR_SUCCESS, Stored{REG_DWORD, "\xff\xff\xff\xff"s}},
    {"NumberIsLittleEndian", REG_DWORD, numberValue(0x12345678), ERROR_SUCCESS, Stored{REG_DWORD, "\x78\x56\x34\x12"s}},
    {"DecimalText", REG_DWORD, textValue("42"), ERROR_SUCCESS, Stored{REG_DWORD, "\x2a\0\0\0"s}},
    {"MostNegativeDecimalText", REG_DWORD, textValue("-2147483648"), ERROR_SUCCESS, Stored{REG_DWORD, "\0\0\0\x80"s}},
    {"LargestDecimalText", REG_DWORD, textValue("2147483647"), ERROR_SUCCESS, Stored{REG_DWORD, "\xff\xff\xff\x7f"s}},
    {"EmptyAsNumber", REG_DWORD, RegistryValue(), ERROR_SUCCESS, Stored{REG_DWORD, "\0\0\0\0"s}},

    // Texts that are not a signed 32-bit decimal are refused, not stored as 0.
    {"WordAsNumber", REG_DWORD, textValue("abc"), ostrel::kNotANumber, std::nullopt},
    {"EmptyTextAsNumber", REG_DWORD, textValue(""), ostrel::kNotANumber, std::nullopt},
    {"TrailingJunkAsNumber", REG_DWORD, textValue("12x"), ostrel::kNotANumber, std::nullopt},
    {"LeadingBlankAsNumber", REG_DWORD, textValue(" 12"), ostrel::kNotANumber, std::nullopt},
    {"PlusSignAsNumber", REG_DWORD, textValue("+12"), ostrel::kNotANumber, std::nullopt},
    {"HexAsNumber", REG_DWORD, textValue("0x10"), ostrel::kNotANumber, std::nullopt},
    {"TerminatedTextAsNumber", REG_DWORD, textValue("12\0"sv), ostrel::kNotANumber, std::nullopt},
    {"TooLargeAsNumber", REG_DWORD, textValue("2147483648"), ostrel::kNotANumber, std::nullopt},
    {"TooSmallAsNumber", REG_DWORD, textValue("-2147483649"), ostrel::kNotANumber, std::nullopt},

    {"ExpandableText", REG_EXPAND_SZ, textValue("abc"), ERROR_SUCCESS, std::nullopt},
    {"Binary", REG_BINARY, textValue("abc"), ERROR_SUCCESS, std::nullopt},
    {"MultiText", REG_MULTI_SZ, textValue("a\0b\0\0"sv), ERROR_SUCCESS, std::nullopt},
    {"Qword", REG_QWORD, numberValue(1), ERROR_SUCCESS, std::nullopt},
    {"NoType", REG_NONE, RegistryValue(), ERROR_SUCCESS, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Values, WriteValueTest, ::testing::ValuesIn(kWriteCases), caseName<WriteCase>);

using WriteAtPathTest = ScratchKeyTest;

TEST_F(WriteAtPathTest, DoesNotCreateAMissingKey) {
    ostrel::WriteValueAt(HKEY_CURRENT_USER, sub("missing").c_str(), "w", textValue("abc"), REG_SZ, recording);
    EXPECT_FALSE(keyExists(sub("missing")));
    EXPECT_TRUE(recorder.closes.empty());
}

// ---------------------------------------------------------------------------
// How keys are opened and closed

struct OpeningCase {
    const char* label;
    bool creates;
    REGSAM access;  // reading asks for read rights only; writing for 0x3F
    std::function<void(HKEY root, const char* path, const RegistryApi& api)> run;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.label; }

class KeyOpeningTest : public ScratchKeyTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(KeyOpeningTest, AsksForExactRightsAndClosesWhatItOpened) {
    const OpeningCase& c = GetParam();
    store("v", REG_SZ, "abc"sv);
    c.run(HKEY_CURRENT_USER, keyPath.c_str(), recording);

    if (c.creates) {
        ASSERT_EQ(1u, recorder.creates.size());
        EXPECT_TRUE(recorder.opens.empty());
        const CreateCall& call = recorder.creates[0];
        EXPECT_EQ(HKEY_CURRENT_USER, call.root);
        EXPECT_EQ(keyPath, call.path);
        EXPECT_EQ(0u, call.reserved);
        EXPECT_TRUE(call.classIsNull);
        EXPECT_EQ(0u, call.options);
        EXPECT_EQ(c.access, call.access);
        EXPECT_TRUE(call.securityIsNull);
        EXPECT_TRUE(call.dispositionGiven);
        EXPECT_EQ(nullptr, call.handleOnEntry);
        EXPECT_EQ(ERROR_SUCCESS, call.status);
    } else {
        ASSERT_EQ(1u, recorder.opens.size());
        EXPECT_TRUE(recorder.creates.empty());
        const OpenCall& call = recorder.opens[0];
        EXPECT_EQ(HKEY_CURRENT_USER, call.root);
        EXPECT_EQ(keyPath, call.path);
        EXPECT_EQ(0u, call.options);
        EXPECT_EQ(c.access, call.access);
        EXPECT_EQ(nullptr, call.handleOnEntry);
        EXPECT_EQ(ERROR_SUCCESS, call.status);
    }
    EXPECT_EQ(1u, recorder.closes.size());  // which one: see TearDown
}

const OpeningCase kOpeningCases[] = {
    {"ReadValueAt", false, KEY_QUERY_VALUE,
     [](HKEY root, const char* path, const RegistryApi& api) { ostrel::ReadValueAt(root, path, "v", api); }},
    {"WriteValueAt", false, 0x3F,
     [](HKEY root, const char* path, const RegistryApi& api) {
         ostrel::WriteValueAt(root, path, "v", textValue("x"), REG_SZ, api);
     }},
    {"DeleteValueAt", false, 0x3F,
     [](HKEY root, const char* path, const RegistryApi& api) { ostrel::DeleteValueAt(root, path, "v", api); }},
    {"CreateKeyAt", true, 0x3F,
     [](HKEY root, const char* path, const RegistryApi& api) { ostrel::CreateKeyAt(root, path, api); }},
};

INSTANTIATE_TEST_SUITE_P(Routines, KeyOpeningTest, ::testing::ValuesIn(kOpeningCases), caseName<OpeningCase>);

using RootHandleTest = ScratchKeyTest;

// An empty path makes RegOpenKeyExA hand back a predefined root itself, which
// must not be closed; for an ordinary key it gives a new handle, which must
// be, while the caller's own handle stays usable.
TEST_F(RootHandleTest, EmptyPathOnPredefinedRootClosesNothing) {
    const std::string name = "ostrel-test-no-such-value-" + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(RegistryValue(), ostrel::ReadValueAt(HKEY_CURRENT_USER, "", name.c_str(), recording));
    ASSERT_EQ(1u, recorder.opens.size());
    EXPECT_EQ(ERROR_SUCCESS, recorder.opens[0].status);
    EXPECT_TRUE(recorder.closes.empty());
}

TEST_F(RootHandleTest, EmptyPathOnOwnKeyClosesOnlyTheNewHandle) {
    store("v", REG_SZ, "abc"sv);
    EXPECT_EQ(textValue("abc"), ostrel::ReadValueAt(scratch, "", "v", recording));
    ASSERT_EQ(1u, recorder.closes.size());
    EXPECT_NE(scratch, recorder.closes[0]);
    EXPECT_EQ((Stored{REG_SZ, "abc"}), fetch("v"));
}

// ---------------------------------------------------------------------------
// Keys and values coming and going

using CreateKeyTest = ScratchKeyTest;

TEST_F(CreateKeyTest, CreatesMissingParentsToo) {
    ostrel::CreateKeyAt(HKEY_CURRENT_USER, sub("a\\b\\c").c_str(), recording);
    EXPECT_TRUE(keyExists(sub("a\\b\\c")));
}

TEST_F(CreateKeyTest, LeavesAnExistingKeyAndItsValuesAlone) {
    ostrel::CreateKeyAt(HKEY_CURRENT_USER, sub("k").c_str(), recording);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, sub("k").c_str(), 0, KEY_ALL_ACCESS, &key));
    ASSERT_EQ(ERROR_SUCCESS, storeRaw(key, "kept", REG_SZ, "abc"sv));

    ostrel::CreateKeyAt(HKEY_CURRENT_USER, sub("k").c_str(), recording);
    EXPECT_EQ((Stored{REG_SZ, "abc"}), fetch("kept", key));
    RegCloseKey(key);
    EXPECT_EQ(2u, recorder.creates.size());
    EXPECT_EQ(textValue("abc"), ostrel::ReadValueAt(HKEY_CURRENT_USER, sub("k").c_str(), "kept", recording));
}

class DeleteKeyTest : public ScratchKeyTest {
protected:
    static void makeKey(const std::string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegCloseKey(key);
    }
};

TEST_F(DeleteKeyTest, DeletesTheNamedLeafKeyOnly) {
    makeKey(sub("parent\\leaf"));
    makeKey(sub("parent\\sibling"));
    ostrel::DeleteKeyAt(HKEY_CURRENT_USER, sub("parent\\leaf").c_str(), recording);
    EXPECT_FALSE(keyExists(sub("parent\\leaf")));
    EXPECT_TRUE(keyExists(sub("parent\\sibling")));

    ASSERT_EQ(1u, recorder.keyDeletions.size());
    EXPECT_EQ(HKEY_CURRENT_USER, recorder.keyDeletions[0].key);
    EXPECT_EQ(sub("parent\\leaf"), recorder.keyDeletions[0].name);
    EXPECT_TRUE(recorder.opens.empty());
}

TEST_F(DeleteKeyTest, LeavesAKeyThatStillHasSubkeys) {
    makeKey(sub("parent\\child"));
    ostrel::DeleteKeyAt(HKEY_CURRENT_USER, sub("parent").c_str(), recording);
    EXPECT_TRUE(keyExists(sub("parent\\child")));
}

TEST_F(DeleteKeyTest, MissingKeyIsHarmless) {
    ostrel::DeleteKeyAt(HKEY_CURRENT_USER, sub("missing").c_str(), recording);
    EXPECT_TRUE(keyExists(keyPath));
}

using DeleteValueTest = ScratchKeyTest;

TEST_F(DeleteValueTest, DeletesOnlyTheNamedValue) {
    store("gone", REG_SZ, "abc"sv);
    store("kept", REG_DWORD, kSentinelBytes);
    ostrel::DeleteValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "gone", recording);
    EXPECT_EQ(std::nullopt, fetch("gone"));
    EXPECT_EQ((Stored{REG_DWORD, std::string(kSentinelBytes)}), fetch("kept"));

    ASSERT_EQ(1u, recorder.opens.size());
    ASSERT_EQ(1u, recorder.valueDeletions.size());
    EXPECT_EQ(recorder.opens[0].result, recorder.valueDeletions[0].key);
    EXPECT_EQ("gone"s, recorder.valueDeletions[0].name);
}

TEST_F(DeleteValueTest, MissingValueOrKeyIsHarmless) {
    store("kept", REG_DWORD, kSentinelBytes);
    ostrel::DeleteValueAt(HKEY_CURRENT_USER, keyPath.c_str(), "missing", recording);
    ostrel::DeleteValueAt(HKEY_CURRENT_USER, sub("missing").c_str(), "kept", recording);
    EXPECT_EQ((Stored{REG_DWORD, std::string(kSentinelBytes)}), fetch("kept"));
    EXPECT_FALSE(keyExists(sub("missing")));
    EXPECT_EQ(1u, recorder.closes.size()) << "only the key that opened";
}

}  // namespace

namespace ostrel {

void PrintTo(const RegistryValue& value, std::ostream* os) {
    if (const auto text = value.text())
        *os << "text \"" << escaped(*text) << "\" (" << text->size() << " bytes)";
    else if (const auto number = value.number())
        *os << "number " << *number;
    else
        *os << "empty";
}

}  // namespace ostrel
