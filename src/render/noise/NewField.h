#pragma once

// Base of the two-dimensional scalar fields the render steps evaluate per pixel.
class NewField
{
public:
    virtual ~NewField() = default;
};
