/*
 * Maps a filter type number to a new filter and makes it ready for use.
 */
#include "filters/CreateFilter.h"

#include "filters/BlackAndWhite.h"
#include "filters/OmbrelFilter.h"

boost::shared_ptr<Filter> CreateFilter(int filterType)
{
    boost::shared_ptr<Filter> filter;
    switch (filterType) {
    case OmbrelFilterType:
        filter.reset(new OmbrelFilter);
        break;
    case ColorFilmFilterType:
        filter.reset(new ColorFilm);
        break;
    case BlackAndWhiteFilterType:
        filter.reset(new BlackAndWhite);
        break;
    default:
        return filter;
    }
    filter->filterType = filterType;
    // Runs after construction, because a virtual call from a base constructor would not reach the
    // concrete filter.
    filter->DeclareParameters();
    return filter;
}
