#include "io/message_appender.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace segvane::core {
namespace {

std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    return out;
}

TEST(MessageAppenderTest, EachMessageStartsALineOfItsOwn) {
    struct Case {
        bool lineOpen;
        std::vector<std::string> messages;
        std::string want;
    };
    for (const Case& c : {
             Case{false,
                  {"MSH|1\r", "MSH|2", "MSH|3\r\n", "MSH|4\n"},
                  "MSH|1\rMSH|2\rMSH|3\r\nMSH|4\n"},
             Case{true, {"MSH|1\rPID|1\r"}, "\rMSH|1\rPID|1\r"},
         }) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        MessageAppender appender(file, c.lineOpen);
        for (const std::string& message : c.messages) EXPECT_TRUE(appender.Append(message));
        EXPECT_EQ(Contents(file), c.want);
        std::fclose(file);
        if (!c.lineOpen) {
            EXPECT_EQ(JoinMessages(c.messages), c.want);
        }
    }
}

TEST(MessageAppenderTest, FailedWriteSaysSo) {
    std::FILE* full = std::fopen("/dev/full", "a");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    MessageAppender appender(full, false);
    EXPECT_FALSE(appender.Append("MSH|1\r"));
    EXPECT_FALSE(appender.Append("MSH|2\r"));
    std::fclose(full);
}

TEST(MessageAppenderTest, EndsInsideLineLooksAtTheLastByte) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("segvane-appender-test-" + std::to_string(std::random_device{}()) + ".hl7");
    const auto write = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    std::filesystem::remove(path);
    EXPECT_FALSE(EndsInsideLine(path.c_str()));
    for (const auto& [bytes, open] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"MSH|1\r", false}, {"MSH|1\n", false}, {"MSH|1", true}}) {
        write(bytes);
        EXPECT_EQ(EndsInsideLine(path.c_str()), open) << bytes;
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace segvane::core
