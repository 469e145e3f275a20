#include "render/framework/RenderException.h"

// Defined out of line so that the class has one home for its vtable.
RenderException::~RenderException() = default;
