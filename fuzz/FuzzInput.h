#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target needs before its first input: an application object (Qt's image
// plug-ins and the thread pool expect one) and the C locale, as the program's tests pin it.
void StartFuzzTarget();

// Ends the run as a crash the fuzzer reports when a property every input must keep fails.
void RequireFuzz(bool condition);

// The input as bytes, copied once.
QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size);

// A private file in memory-backed storage whose name ends in suffix (".jpg": some readers
// go by it), the same for every call with that suffix; removed when the process ends.
QString FuzzFilePath(const QString& suffix);

// Readers that take a path get the input through that file, rewritten for every input.
QString WriteFuzzFile(const std::uint8_t* data, std::size_t size, const QString& suffix);
