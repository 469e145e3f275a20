#pragma once

#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "dialog/preview/PreviewErrorException.h"
#include "dialog/preview/PreviewRenderAbortTester.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"
#include "render/framework/RenderContext.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageRun.h"
#include "render/framework/RendersUnderWay.h"

class GeneralFilter;
class IHostAdapter;

// The visible part of the current photo at one resolution, for the preview: the photo
// scaled to the tile's render size by the host (the source, shown unfiltered), and the
// current filter's 8-bit pipeline run over it stage by stage on the program's worker
// threads (the result). Both are turned into pixmaps at the size the screen shows them, colour
// corrected for the display.
//
// The tile lives on the GUI thread; only the stage tasks run on the pool. A view change
// or a cancel raises the abort flag the tasks test and cancels the stage's future; the
// render then ends quietly. Host, filter and parameters come from CurrentGeneralFilter.
class PreviewTile : public QObject
{
    Q_OBJECT

public:
    // scale: display pixels per render pixel below a zoom of 2 (3 for the quick tile,
    // 1 for the full one).
    explicit PreviewTile(double scale);
    // Waits for a running stage: its tasks work in this object's images.
    ~PreviewTile() override;

    // The part of the photo the view shows, in photo coordinates and in display
    // coordinates, the photo's size on screen and the zoom. Invalidates source and result
    // and cancels a running render.
    void SetView(const QRectF& visibleInPhoto, const QRectF& visibleOnScreen, int displayWidth, int displayHeight,
                 double zoom);

    // The unfiltered photo for the current view, fetched from the host when stale; null
    // while another render section fetches. Throws RenderAbortException, RenderException
    // or std::bad_alloc when the fetch fails.
    QPixmap* GetSourcePixmap();
    // The last finished result, or null while it does not belong to the current view.
    QPixmap* GetResultPixmap();

    // Renders the current parameters over the fetched source. False (and the running
    // render cancelled) when the previous render's stage still runs.
    bool Start();
    // True when nothing ran; otherwise raises the abort flag, cancels and answers false.
    bool Cancel();
    // Cancels the stage's future without raising the abort flag; true while it still runs.
    bool CancelAndCheck();
    bool IsBusy() const;
    // How far the running render has come, 0 to 1.
    double Progress() const;

    // Hides the result until the next render finishes.
    void InvalidateResult() { resultInvalid = true; }
    bool IsSourceStale() const { return sourceStale; }

    // Turns part of the photo at render size into the pixmap of the visible part rect (display
    // coordinates) at display size, corrected for the display. Throws std::bad_alloc.
    void AssemblePixmap(const boost::shared_ptr<Image<unsigned char>>& image, QPixmap& pixmap, const QRectF& rect);

    const IntRect& RenderRect() const { return renderRect; }
    // The parameters of the render last started.
    const ParameterMap& Parameters() const { return parameters; }
    // What the last finished render left out of the effect its parameters ask for, each a
    // phrase (a layer whose file could not be read, RenderPipeline::LeftOut).
    const QStringList& LeftOut() const { return leftOut; }
    // Those of LeftOut whose layer is in the picture, read without something of its file.
    const QStringList& ReadInPart() const { return readInPart; }
    const IntRect& DisplayRect() const { return displayRect; }

public slots:
    void advanceStage();
    void OnRunCanceled();

signals:
    void processDone();
    void renderingError(PreviewErrorException error);
    void forcePipelineRerun();

private:
    // Examines the stage that just finished; false when the render must stop here.
    bool AcceptFinishedStage();
    // Prepares and starts the next stage, or finishes the render after the last one.
    void RunNextStage();
    void PrepareNextStage();
    void FetchStageInput(RenderStage<unsigned char>& stage);
    void FinishRender();
    void ReportError(BVResult result);
    void StopRender();
    // Ends the mark of the render under way once the tile is idle: what the pipeline keeps
    // may then give way.
    void EndRenderingWhenIdle();
    // Skips the running stage's tasks not yet started (the running ones stop at their
    // abort test); a first cancel is heard from the event loop, as the stage's end is.
    void CancelRun();
    // The photo at render size into image's bounds; a failed fetch throws.
    void FetchScaledPhoto(Image<unsigned char>& image);
    IntRect RenderRegion(const IntRect& filterRect, const IntRect& inputBounds) const;
    // The render scale in effect: the tile's own below a zoom of 2, else 1.
    int EffectiveScale() const;

    boost::shared_ptr<Image<unsigned char>> resultImage;
    QPixmap resultPixmap;
    QPixmap sourcePixmap;
    const double scale;
    IntRect renderRect;
    IntRect displayRect;
    PreviewRenderAbortTester abortTester;
    // Held from the start of a render until the tile is idle again, the stage that ran last
    // ended.
    RendersUnderWay::Mark rendering;
    // The running stage: its tasks, progress sinks and run.
    std::unique_ptr<RenderStageRun<unsigned char>> run;
    std::vector<boost::shared_ptr<RenderStage<unsigned char>>> stages;
    std::size_t currentStage = 0;
    // The running stage's finish has been examined.
    bool stageExamined = false;
    RenderContext<unsigned char> context;
    ParameterMap parameters;
    // A stage's input when it needs pixels around the source; fetched once per render.
    boost::shared_ptr<Image<unsigned char>> workImage;
    bool workImageFetched = false;
    double totalWeight = 0.0;
    double doneWeight = 0.0;
    double stageWeight = 0.0;
    QRectF shownSourceRect;
    QRectF viewRect;
    QRectF sourceRect;
    int displayWidth = 0;
    int displayHeight = 0;
    double zoom = 0.0;
    bool sourceStale = false;
    bool resultInvalid = false;
    QStringList leftOut;
    QStringList readInPart;
    bool busy = false;
    bool errorReported = false;
    boost::shared_ptr<Image<unsigned char>> sourceImage;
    // The display-corrected copy of an image being assembled.
    boost::shared_ptr<Image<unsigned char>> managedImage;
    int generation = 1;
    int startedGeneration = 0;
};
