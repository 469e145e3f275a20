#pragma once

// The process-wide count of running render sections: stretches of GUI-thread work that
// fetch the host's scaled photo (the preview tiles' sources and inputs, the navigator's
// picture). Such a fetch blocks the GUI thread on the pool; a second one started from
// within it (a paint during the first) must not run. An object of this class is one
// section: it raises the count for its lifetime, and its work runs only when it is the
// outermost one. GUI thread only.
class RenderSectionDepth
{
public:
    RenderSectionDepth();
    ~RenderSectionDepth();
    RenderSectionDepth(const RenderSectionDepth&) = delete;
    RenderSectionDepth& operator=(const RenderSectionDepth&) = delete;

    // No other section was running when this one began.
    bool IsOutermost() const { return depth == 1; }

    // How many sections are running now; 0 outside all of them.
    static int Current();

private:
    int depth;
};
