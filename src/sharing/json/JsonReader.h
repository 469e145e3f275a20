#pragma once

#include <QString>
#include <QVariant>

// A small reader of the web service's JSON replies: one recursive-descent pass over the
// text with a position and an error flag passed along. Strings become QString with their
// escapes decoded, numbers double, true and false bool, null an invalid QVariant, objects
// QVariantMap and arrays QVariantList.
//
// It is lenient where the replies it reads were: commas between elements are optional and
// may repeat, and whatever follows the first value is never looked at. A number's text runs
// up to the next '}', ',' or ']', so a number at the very end of the text is an error.
// Arrays and objects nested more than 512 deep are an error: the reader recurses.
//
// The error flag is the only failure report. After an error every function returns what it
// had built so far; callers look only at the flag. Every read is bounded by the text.

enum class JsonToken
{
    None = 0, // an error
    String = 1,
    Number = 2,
    ObjectStart = 3,
    ObjectEnd = 4,
    ArrayStart = 5,
    ArrayEnd = 6,
    Comma = 7,
    True = 8,
    False = 9,
    Null = 10
};

// Parses the value at the start of text; sets *error when the text holds none.
QVariant ParseJson(const QString& text, bool* error);

// Skips white space and tells the kind of the next token without consuming it.
JsonToken JsonNextToken(const QString& text, int* index, bool* error);

QVariant JsonParseValue(const QString& text, int* index, bool* error);
QString JsonParseString(const QString& text, int* index, bool* error);
QVariant JsonParseNumber(const QString& text, int* index, bool* error);
QVariant JsonParseArray(const QString& text, int* index, bool* error);
QVariant JsonParseObject(const QString& text, int* index, bool* error);
