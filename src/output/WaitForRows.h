#pragma once

#include <functional>

#include "imaging/model/BVResult.h"

class RowProgress;

// Waits for rows [0, count) of a picture still being made, serving the caller's events
// (unless serveEvents is false) and asking aborted between two looks, so that the window
// paints and Cancel works however long the maker takes. Success once the rows are in;
// Aborted once aborted answers true or the making was cancelled; Failed when it failed
// (RowProgress::Why tells why).
BVResult WaitForRows(const RowProgress& rows, int count, const std::function<bool()>& aborted,
                     bool serveEvents = true);
