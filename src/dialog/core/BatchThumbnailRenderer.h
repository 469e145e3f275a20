#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "dialog/core/ThumbnailSourceLoader.h"

class Filter;
class IHostAdapter;
class MultipleThumbnailsWidget;
struct ImageRecord;

// Renders the photo strip's pending thumbnails, at most one per call, each photo with the
// parameters stored in its own record, at the strip's thumbnail size.
//
// A photo is reduced once per thumbnail size and the reduced copy is kept in its record,
// so that a new look costs only a small render on the GUI thread. Reading and reducing
// the photo itself runs on the loader's threads; its thumbnail is rendered on a later
// call, once it has arrived. A photo that cannot be read is read once more through the
// host, which tells the user and drops it from its list, as any other failed load.
class BatchThumbnailRenderer
{
public:
    void RenderNext(MultipleThumbnailsWidget& strip, IHostAdapter& host, const boost::shared_ptr<Filter>& filter);

    // Blocks until every photo being read has arrived (tests and measurements).
    void WaitForPhotos() const { loader.WaitUntilIdle(); }

private:
    // Renders a photo whose reduced copy has arrived; false when none was usable.
    bool RenderArrived(MultipleThumbnailsWidget& strip, IHostAdapter& host, const boost::shared_ptr<Filter>& filter);
    // Reads and reduces on this thread, through the host; false when there is no source.
    static bool PrepareThroughHost(IHostAdapter& host, int imageId, ImageRecord& record, int boxSize);
    // Renders the record's source with the photo's parameters into its strip item.
    static void Render(MultipleThumbnailsWidget& strip, IHostAdapter& host, const boost::shared_ptr<Filter>& filter,
                       int imageId, const ImageRecord& record, double scale);

    ThumbnailSourceLoader loader;
    // Photos read and reduced, waiting for their render.
    std::vector<ThumbnailSourceLoader::Result> arrived;
    // Set while a call runs: a message box opened meanwhile (a failed load) runs the
    // window's timer again beneath it.
    bool rendering = false;
};
