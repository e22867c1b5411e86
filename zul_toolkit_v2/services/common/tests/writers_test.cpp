#include <limits>
#include <string>
#include <vector>

#include "services/common/multipart_writer.h"
#include "services/common/web_call.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using namespace std::string_literals;
using WritersTest = ToolkitTest;

const std::string kDelimiter = "--7341db8eb3e39bdb87a19a069106223c";

TEST_F(WritersTest, PlaceholdersConvertAsPrintfDoes) {
  const char unterminated[3] = {'a', 'b', 'c'};
  const char* const null = nullptr;
  BodyWriter body;
  body.append("%d %u %ld %lu %ld|", 0xffffffffU, -1, ~uint64_t{0}, ~uint64_t{0},
              std::numeric_limits<int64_t>::min());
  body.append("%s|%s|%s|%s|%s|", unterminated, null, true, false, Verbatim{"\""});
  body.appendAccountIds(std::vector<uint64_t>{7, 8, 9});
  EXPECT_EQ(body.bytes(),
            "-1 4294967295 -1 18446744073709551615 -9223372036854775808|"
            "abc||true|false|\"|7,8,9");
}

TEST_F(WritersTest, BodyEscapesOnlyWhatJsonRequires) {
  BodyWriter body;
  body.append(R"("%s")", "\"\\\b\f\n\r\t\x01\x1f /%s\x7f\xc3\xa9"s + '\0');
  EXPECT_EQ(body.bytes(), R"("\"\\\b\f\n\r\t\u0001\u001f /%s)"
                          "\x7f\xc3\xa9"
                          R"(\u0000")");
}

TEST_F(WritersTest, BodyGrowsUntilThePoolIsExhausted) {
  const std::string piece(100'000, 'x');
  BodyWriter body;
  for (int count = 0; count < 30; ++count) {
    body.append("%s", piece);
  }
  EXPECT_EQ(body.result(), kOk);
  EXPECT_TRUE(body.bytes() == std::string(3'000'000, 'x'));

  body.appendBytes(std::string(params_.memoryPools.libraryPoolSize, 'x'));
  body.append("fits again");
  EXPECT_EQ(body.result(), kFailedToAllocate);
}

TEST_F(WritersTest, PathEncodesAllButUnreservedBytes) {
  WebCall call(HttpMethod::kGet, "group");
  call.path().append("/v1/%s?q=%s&raw=%s", "aZ09-._~", "/?#&=+%, \r\n\xc3\xa9", Verbatim{"%2B"});
  EXPECT_EQ(call.path().text(), "/v1/aZ09-._~?q=%2F%3F%23%26%3D%2B%25%2C%20%0D%0A%C3%A9&raw=%2B");
  EXPECT_EQ(call.path().result(), kOk);
}

TEST_F(WritersTest, PathRefusesDotSegmentsAndOverflow) {
  struct Case {
    std::string segment;
    std::string tail;
    int32_t result;
  };
  const Case cases[] = {
      {".", "", kIncorrectArguments},
      {"..", "", kIncorrectArguments},
      {".", "/x", kIncorrectArguments},
      {"..", "/x", kIncorrectArguments},
      {"..", "?q=1", kIncorrectArguments},
      {"...", "/x", kOk},
      {"a", "?q=/../", kOk},
      {std::string(4094, 'a'), "", kOk},
      {std::string(4095, 'a'), "", kIncorrectArguments},
      {std::string(4092, 'a') + " ", "", kIncorrectArguments},
  };
  for (const auto& [segment, tail, result] : cases) {
    WebCall call(HttpMethod::kGet, "group");
    call.path().append("/%s%s", segment, Verbatim{tail});
    EXPECT_EQ(call.path().result(), result) << segment.substr(0, 9) << tail << segment.size();
  }
}

TEST_F(WritersTest, MultipartBodiesAreLaidOutByteForByte) {
  BodyWriter json;
  json.append("{}");
  MultipartWriter parts;
  parts.addJson("request", json);
  parts.addEmptyLine();
  parts.addAttachment("image/jpeg", "image", "a\0b"s);
  parts.addFormField("text/plain", "free-text", "hello");
  EXPECT_EQ(parts.finish().bytes(),
            kDelimiter +
                "\r\nContent-Type:application/json; charset=utf-8\r\nContent-Description:request"
                "\r\nContent-Length:2\r\n\r\n{}\r\n\r\n" +
                kDelimiter +
                "\r\nContent-Type:image/jpeg\r\nContent-Description:image"
                "\r\nContent-Disposition:attachment\r\nContent-Length:3\r\n\r\na\0b\r\n"s +
                kDelimiter +
                "\r\nContent-Length: 5\r\nContent-Disposition: form-data; name=\"free-text\""
                "\r\nContent-Type: text/plain\r\n\r\nhello\r\n" +
                kDelimiter + "--");
}

TEST_F(WritersTest, MultipartRefusesContentThatHoldsTheDelimiter) {
  const std::string boundary = kDelimiter.substr(2);
  const std::pair<std::string, int32_t> cases[] = {
      {kDelimiter, kIncorrectArguments},
      {boundary + "\0\r\n"s + kDelimiter + "--", kIncorrectArguments},
      {"-" + boundary, kOk},
  };
  for (const auto& [content, result] : cases) {
    MultipartWriter parts;
    parts.addFormField("text/plain", "free-text", content);
    EXPECT_EQ(parts.finish().result(), result) << content;
  }
}

TEST_F(WritersTest, ACallThatCouldNotBePutTogetherSendsNothing) {
  RequestBase request;
  RequestMessage message{&request};
  const auto send = [&](auto spoil) {
    WebCall call(HttpMethod::kPost, "group");
    call.path().append("/v1");
    spoil(call);
    return call.send(message);
  };
  BodyWriter failedBody;
  failedBody.failIf(kFailedToAllocate);

  EXPECT_EQ(send([](WebCall& call) { call.path().append("/%s", ".."); }), kIncorrectArguments);
  EXPECT_EQ(send([](WebCall& call) { call.setHeader("X", std::string(128, 'v')); }),
            kIncorrectArguments);
  EXPECT_EQ(send([&](WebCall& call) { call.setBody(ContentType::kJson, failedBody); }),
            kFailedToAllocate);
  EXPECT_THAT(host::takeWebRequests(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
