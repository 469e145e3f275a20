#pragma once

#include <QImage>

// The picture laid over the three preset carousels: the panel with each carousel's title,
// transparent where the strips show through, room left for the arrows and switches.
QImage DrawCarouselPanel();
