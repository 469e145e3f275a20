/*
 * Passes the product filter itself to each of its three pipelines.
 */
#include "filters/OmbrelFilter.h"

OmbrelFilter::OmbrelFilter()
    : productPipelineUChar(this), productPipelineUShort(this), productPipelineFloat(this)
{
}
