#pragma once

#include <QSize>

class IHostAdapter;
struct ImageRecord;

// Copies the host's current photo record into record and scales the photo to fit box (at
// most 90 % of its width, all of its height), with the selection masks when the host has a
// selection. The record's image is reused while the fitted size stays the same. False, and
// record untouched, when there is no current photo.
bool PrepareThumbnailSource(IHostAdapter& host, const QSize& box, ImageRecord& record);
