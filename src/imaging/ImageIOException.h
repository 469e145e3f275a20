#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure to read or write an image file, carrying the text shown to the user.
class ImageIOException : public std::exception
{
public:
    // The message for a failure code (see ImageIOException.cpp); only code 7 (writing)
    // takes the detail.
    ImageIOException(int code, const QString& detail);
    // A ready message.
    explicit ImageIOException(const QString& message);
    ImageIOException(const ImageIOException& other) = default;
    ~ImageIOException() override;

    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};
