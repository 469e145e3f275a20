#pragma once

#include <boost/shared_ptr.hpp>

#include "filters/Filter.h"

// Filter types, as hosts and the batch loop name them.
enum FilterType { BlackAndWhiteFilterType = 0, ColorFilmFilterType = 1, OmbrelFilterType = 2 };

// A new filter of the given type with its parameters declared; an empty pointer, and
// nothing declared, for any other type. Throws std::bad_alloc.
boost::shared_ptr<Filter> CreateFilter(int filterType);
