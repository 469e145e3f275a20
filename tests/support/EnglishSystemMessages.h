#pragma once

#include <clocale>
#include <string>

// The system's own messages (the reasons of failed calls, which the program's messages
// carry) in English while it lives, in whatever language the tests run: a test that compares
// such a message word for word compares it in this fixed locale. The program itself gives
// them in the user's language. Not for tests that run other threads meanwhile: the locale is
// the whole process's.
class EnglishSystemMessages
{
public:
    EnglishSystemMessages()
    {
        const char* current = std::setlocale(LC_MESSAGES, nullptr);
        previous_ = current ? current : "C";
        std::setlocale(LC_MESSAGES, "C");
    }
    ~EnglishSystemMessages() { std::setlocale(LC_MESSAGES, previous_.c_str()); }
    EnglishSystemMessages(const EnglishSystemMessages&) = delete;
    EnglishSystemMessages& operator=(const EnglishSystemMessages&) = delete;

private:
    std::string previous_;
};
