/*
 * Checks the JSON reader and writer mostly as a pair: text goes through parseJSON, the document
 * through writeJSON, and the bytes are compared, so a wrong reading and a wrong layout both show
 * up as a mismatch. Rejected input is matched on a fragment of its error text. The nesting tests
 * run on a thread with a small stack, where code that recursed once per level would be likely to
 * overflow instead of passing unnoticed.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "internal/mcp/json.h"

namespace quorvex::mcp {
namespace {

// A parse failure comes back as text starting with "ERROR: ", which no expected output does, so
// the comparison fails and prints the parser's message.
std::string roundTrip(std::string_view in) {
  auto [doc, err] = parseJSON(in);
  if (err) return "ERROR: " + err.text();
  return writeJSON(doc);
}

// `in` is the text to parse. `out` is the complete output in the round-trip tests, but only a
// fragment of the message in SyntaxErrors.
struct Case {
  std::string in, out;
};

TEST(JSONTest, ValuesAreWrittenInTheFixedFormat) {
  const Case cases[] = {
      {"{}", "{}"},
      {"[]", "[]"},
      {" { } ", "{}"},
      {"null", "null"},
      {"true", "true"},
      {"{\"b\":1,\"a\":[true,false,null,{},[]],\"c\":{\"z\":\"\"}}",
       "{\n  \"a\": [\n    true,\n    false,\n    null,\n    {},\n    []\n  ],\n"
       "  \"b\": 1,\n  \"c\": {\n    \"z\": \"\"\n  }\n}"},
      // Keys sorted by their UTF-8 bytes: "" < "B" < "a" < "b" < "é".
      {"{\"b\":0,\"\xc3\xa9\":0,\"a\":0,\"B\":0,\"\":0}",
       "{\n  \"\": 0,\n  \"B\": 0,\n  \"a\": 0,\n  \"b\": 0,\n  \"\xc3\xa9\": 0\n}"},
      // A repeated key keeps its last value.
      {"{\"a\":1,\"a\":{\"x\":[1]},\"a\":[]}", "{\n  \"a\": []\n}"},
      {"\r\n\t[1,\r\n2]\r\n", "[\n  1,\n  2\n]"},
  };
  // EXPECT keeps the loop going, so one run reports every failing row; the streamed input tells
  // which row it was.
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

// Numbers with a fraction or an exponent go through a double and come out in its shortest form:
// 12345678901234567890.5 has the digits 12345678901234567, and three zeros fill the remaining
// places. Integers must not take that way: 9007199254740993 is 2^53 + 1, which a double cannot
// hold.
TEST(JSONTest, Numbers) {
  const Case cases[] = {
      {"1.0", "1"},
      {"-1.0", "-1"},
      {"1e2", "100"},
      {"1E+2", "100"},
      {"1.5", "1.5"},
      {"0.1", "0.1"},
      {"123.456e1", "1234.56"},
      {"-1.25", "-1.25"},
      {"0.000001", "0.000001"},
      {"0.0000001", "1e-7"},
      {"-0.00000015", "-1.5e-7"},
      {"1e20", "100000000000000000000"},
      {"1e21", "1e+21"},
      {"1.5e300", "1.5e+300"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"5e-324", "5e-324"},
      {"12345678901234567890.5", "12345678901234567000"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"0.0", "0"},
      {"-0.0", "-0"},
      {"1e-400", "0"},
      // Integers are kept exactly as written, however large.
      {"0", "0"},
      {"-0", "-0"},
      {"9007199254740993", "9007199254740993"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9223372036854775809"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709551616"},
      {"123456789012345678901234567890123456789012345678901234567890",
       "123456789012345678901234567890123456789012345678901234567890"},
      {"[1e0, 10, 1.000]", "[\n  1,\n  10,\n  1\n]"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

TEST(JSONTest, Strings) {
  const Case cases[] = {
      {R"("a&b<c>d")", R"("a\u0026b\u003cc\u003ed")"},
      {R"("\u2028\u2029")", R"("\u2028\u2029")"},
      {"\"\xe2\x80\xa8\"", R"("\u2028")"},
      {R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {R"("\u0000\u0001\u001F\u007f")", "\"\\u0000\\u0001\\u001f\x7f\""},
      {R"("\u00e9\u4E2D")", "\"\xc3\xa9\xe4\xb8\xad\""},
      {R"("\ud83d\ude00")", "\"\xf0\x9f\x98\x80\""},
      {"\"\xf0\x9f\x98\x80\"", "\"\xf0\x9f\x98\x80\""},
      // Unpaired surrogate escapes become U+FFFD; what follows is read on its own.
      {R"("\ud800")", "\"\xef\xbf\xbd\""},
      {R"("\udc00x")", "\"\xef\xbf\xbdx\""},
      {R"("\ud800\u0041")",
       "\"\xef\xbf\xbd"
       "A\""},
      {R"("\ud800\ud800\udc00")", "\"\xef\xbf\xbd\xf0\x90\x80\x80\""},
      // Invalid UTF-8 inside strings: one U+FFFD per byte that starts no valid sequence.
      {"\"a\xff"
       "b\"",
       "\"a\xef\xbf\xbd"
       "b\""},
      {"\"\xe2\x82"
       "A\"",
       "\"\xef\xbf\xbd\xef\xbf\xbd"
       "A\""},
      {"\"\xc0\xaf\"", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\"\xed\xa0\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\"\xf4\x90\x80\x80\"", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\"\xe2\x82\"", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"{\"k\xff\":1}", "{\n  \"k\xef\xbf\xbd\": 1\n}"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.in), c.out) << c.in;
}

TEST(JSONTest, WriterEscapesStrayBytesOfStringsItWasGiven) {
  nlohmann::json v = std::string("x\xff\x01");
  EXPECT_EQ(writeJSON(v), "\"x\xef\xbf\xbd\\u0001\"");
}

TEST(JSONTest, SyntaxErrors) {
  const Case cases[] = {
      {"", "syntax error: unexpected end of input at line 1, column 1"},
      {"  \n ", "unexpected end of input at line 2, column 2"},
      {"{", "unexpected end of input"},
      {"[1,]", "invalid character ']' looking for the beginning of a value at line 1, column 4"},
      {"{\"a\":1,}", "invalid character '}' looking for the beginning of an object key"},
      {"[1 2]", "invalid character '2' after an array element"},
      {"{\"a\":1 \"b\":2}", "invalid character '\"' after an object member"},
      {"{\"a\" 1}", "invalid character '1' after an object key"},
      {"{1:2}", "looking for the beginning of an object key"},
      {"{'a':1}", "invalid character '''"},
      {"// note\n{}", "invalid character '/'"},
      {"{} {}", "invalid character '{' after the top-level value at line 1, column 4"},
      {"01", "invalid character '1' after the top-level value"},
      {"1.", "unexpected end of input"},
      {"1.x", "invalid character 'x' after the decimal point of a number"},
      {".5", "looking for the beginning of a value"},
      {"+1", "looking for the beginning of a value"},
      {"-", "unexpected end of input"},
      {"-a", "invalid character 'a' in a number"},
      {"1e", "unexpected end of input"},
      {"1e+", "unexpected end of input"},
      {"tru", "invalid character 't'"},
      {"nulll", "after the top-level value"},
      {"NaN", "invalid character 'N'"},
      {"[Infinity]", "invalid character 'I'"},
      {"\"abc", "unexpected end of input"},
      {"\"a\nb\"", "inside a string (control characters must be escaped) at line 1, column 3"},
      {"\"a\tb\"", "control characters must be escaped"},
      {R"("\x")", "invalid character 'x' in a string escape"},
      {R"("\u12G4")", "in a \\u escape"},
      {R"("\u+123")", "in a \\u escape"},
      {R"("\u12")", "in a \\u escape"},
      {"[\xff]", "invalid byte 0xff looking for the beginning of a value"},
      {"\xef\xbb\xbf{}", "invalid byte 0xef"},
      {"{\n  \"a\": x}", "at line 2, column 8"},
      {"1e400", "number 1e400 is too large for a double at line 1, column 1"},
      {"[0, -1.5e99999999999999999999]", "number -1.5e99999999999999999999 is too large"},
      {"[100000000000000000000000000000e300]", "is too large"},
  };
  for (const auto& c : cases) {
    auto [doc, err] = parseJSON(c.in);
    // ASSERT leaves the test at the first input that is wrongly accepted, since there is then no
    // message to search.
    ASSERT_TRUE(err) << c.in;
    EXPECT_NE(err.text().find(c.out), std::string::npos) << c.in << " gave: " << err.text();
  }
}

// The size of a number depends on digits and exponent together. The first value is below the
// smallest double, 5e-324, and becomes 0. The second is 1e29 times 1e-330, which is 1e-301 and
// representable, although its exponent alone would suggest 0.
TEST(JSONTest, TinyNumbersThatAreNotTooLarge) {
  EXPECT_EQ(roundTrip("0.0000000000000000000000000000000000000001e-300"), "0");
  EXPECT_EQ(roundTrip("100000000000000000000000000000e-330"), "1e-301");
}

// Runs fn on a thread with a 1 MB stack, the size Windows gives its threads.
void onSmallStack(const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t t;
  // pthread_create takes a plain function pointer and one void*. A lambda without captures
  // converts to the former, and the address of fn travels as the latter.
  auto tramp = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  // fn is passed by address, which holds because the join below waits for the thread before this
  // function returns. If no thread was started, ASSERT returns before the join.
  ASSERT_EQ(pthread_create(&t, &attr, tramp, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

// Repeats `open` and `close` depth times around `inner`: nested(2, "[", "1", "]") gives [[1]]. One
// repeat may open several containers, so depth is not always the nesting level.
std::string nested(int depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(JSONTest, DeepNestingUpToTheLimitOnASmallStack) {
  onSmallStack([] {
    // Objects holding arrays, kMaxDepth levels in all.
    std::string in = nested(kMaxDepth / 2, "{\"a\":[", "", "]}");
    auto [doc, err] = parseJSON(in);
    // Inside the lambda a failed ASSERT only ends the lambda; the thread is still joined normally.
    ASSERT_FALSE(err) << err.text();
    std::string out = writeJSON(doc);
    EXPECT_TRUE(out.starts_with("{\n  \"a\": [\n    {\n      \"a\": [\n")) << out.substr(0, 40);
    EXPECT_TRUE(out.ends_with("\n    }\n  ]\n}"));
    // The innermost level is an empty array on its own line, indented once per level above.
    std::string innermost = "\"a\": []\n";
    size_t at = out.find(innermost);
    ASSERT_NE(at, std::string::npos);
    // The innermost array is level kMaxDepth, so its line sits inside kMaxDepth - 1 open
    // containers at two spaces each. With four levels that is 2 * 3 = 6 spaces, and the final - 1
    // steps back over the newline itself.
    EXPECT_EQ(out.rfind('\n', at), at - 2 * (kMaxDepth - 1) - 1);
    auto again = parseJSON(out);
    EXPECT_FALSE(again.err) << again.err.text();
  });
}

TEST(JSONTest, NestingBeyondTheLimitIsRefusedOnASmallStack) {
  onSmallStack([] {
    // The first depth is one past the limit and pins the boundary; the second is large enough that
    // recursion per level would exhaust the stack.
    for (int depth : {kMaxDepth + 1, 1000000}) {
      auto [doc, err] = parseJSON(nested(depth, "[", "", "]"));
      ASSERT_TRUE(err);
      EXPECT_NE(err.text().find("nesting deeper than 10000 levels"), std::string::npos);
    }
    // Unclosed and cut off half way: still an error, still no deep recursion.
    auto cut = parseJSON(nested(9000, "{\"k\":[", "", ""));
    // Each repeat opens two containers, 18000 in all, so only the presence of an error is checked
    // and not which one.
    EXPECT_TRUE(cut.err);
    // A scalar inside the deepest container adds no level, so exactly kMaxDepth arrays around a
    // number are accepted.
    EXPECT_TRUE(parseJSON(nested(kMaxDepth, "[", "1", "]")).err.ok());
  });
}

}  // namespace
}  // namespace quorvex::mcp
