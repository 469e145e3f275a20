#pragma once

// Marks the delegates that drive the batch render loop: the save-to-disk and upload
// dialogs. It has no operations of its own.
class RenderDelegate
{
};
