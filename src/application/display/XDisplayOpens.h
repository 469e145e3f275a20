#pragma once

#include <QByteArray>

// Whether the X display of that name (such as ":0") takes a connection: connects and
// disconnects at once. False for an empty name.
bool XDisplayOpens(const QByteArray& name);
