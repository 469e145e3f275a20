#pragma once

#include <QByteArray>

// Whole writes through a descriptor the caller opened: a write the system cuts short, or one
// a signal interrupts, goes on where it stopped.
namespace FileBytes {

// Writes all the bytes to fd; false when the system will not take them.
bool WriteAll(int fd, const QByteArray& bytes);

} // namespace FileBytes
