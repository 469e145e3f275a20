#pragma once

// The preview tool chosen in the filter window: Move (drag the picture), the
// filter's in-picture adjustment, and Zoom.
enum ToolMode {
    HandTool = 0,
    InPreviewTool = 1,
    ZoomTool = 2,
};
