#pragma once

#include <functional>

#include "threads/RowProgress.h"

// Waits for rows [0, count) of a picture still being made, serving the caller's events
// (unless serveEvents is false) and asking aborted between two looks, so that the window
// paints and Cancel works however long the maker takes. Ready once the rows are in;
// Cancelled once aborted answers true or the making was cancelled; Failed when it failed
// (RowProgress::Why tells why). Never Waiting.
RowProgress::Outcome WaitForRows(const RowProgress& rows, int count, const std::function<bool()>& aborted,
                                 bool serveEvents = true);
